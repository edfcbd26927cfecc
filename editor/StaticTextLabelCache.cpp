#include "editor/StaticTextLabelCache.h"

#include <algorithm>
#include <new>

#include "editor/CDIB.h"

StaticTextLabelCache& StaticTextLabelCache::instance() {
    // Never destroyed: controls of editors torn down at process exit may still release into it.
    // It lives in static storage and gives its list back once empty (release), so a plug-in
    // module that a host unloads leaves nothing behind.
    alignas(StaticTextLabelCache) static unsigned char storage[sizeof(StaticTextLabelCache)];
    static auto* cache = new (storage) StaticTextLabelCache;
    return *cache;
}

void StaticTextLabelCache::release(CDIB* bitmap) {
    if (!bitmap) return;
    bool deleted = false;
    for (std::size_t i = 0; i < entries_.size();) {
        Entry& entry = entries_[i];
        if (entry.bitmap != bitmap) {
            ++i;
            continue;
        }
        if (entry.refCount <= 1) {
            if (!deleted) delete bitmap;
            deleted = true;
            entries_.erase(entries_.begin() + std::ptrdiff_t(i));
        } else {
            --entry.refCount;
            ++i;
        }
    }
    // Two entries should never share a bitmap; if they did, none may keep it once it is gone.
    if (deleted)
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [bitmap](const Entry& e) { return e.bitmap == bitmap; }),
                       entries_.end());
    if (entries_.empty()) std::vector<Entry>().swap(entries_);
}

void StaticTextLabelCache::releaseLocked(CDIB* bitmap) {
    std::lock_guard guard(mutex_);
    release(bitmap);
}

bool StaticTextLabelCache::Entry::matches(const Entry& a, const Entry& b) {
    return a.fontName == b.fontName && a.text == b.text && a.size == b.size &&
           a.colour == b.colour && a.shadow == b.shadow;
}

StaticTextLabelCache::Entry* StaticTextLabelCache::holderOf(CDIB* bitmap) {
    for (Entry& e : entries_)
        if (e.bitmap == bitmap) return &e;
    return nullptr;
}

StaticTextLabelCache::Entry* StaticTextLabelCache::find(const Entry& key) {
    for (Entry& e : entries_)
        if (Entry::matches(e, key)) return &e;
    return nullptr;
}
