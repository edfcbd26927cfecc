#pragma once
// The process-wide cache of rendered label bitmaps: controls that draw the same text in the same
// font, size, colour and shadow share one bitmap, counted by the entry. Every access to the
// entries happens with the cache's lock held; the lock may be taken again by the thread holding it.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CDIB;
struct TrueTypeFont;

class StaticTextLabelCache {
public:
    struct Entry {
        // The key. The font goes by its name: the font cache empties with the last editor, and a
        // new record at a reused address must not find the old one's bitmaps.
        std::string fontName;
        std::string text;
        float size = 0.0f;         // device pixels
        std::uint32_t colour = 0;  // 0xAARRGGBB
        float shadow = 0.0f;       // shadow radius, device pixels
        CDIB* bitmap = nullptr;    // owned by the entry
        int refCount = 0;          // slots holding the bitmap

        // Same font, text, size, colour and shadow (the bitmaps and counts are not compared).
        static bool matches(const Entry& a, const Entry& b);
    };

    // The process's cache, built on first use; it lives until the process ends.
    static StaticTextLabelCache& instance();

    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

    // Lock held.
    std::vector<Entry>& entries() { return entries_; }

    // Gives back one hold on the bitmap (lock held): an entry holding it with a count above 1
    // counts one less; at 1 or less the bitmap is deleted and the entry goes. A null bitmap or
    // one the cache does not hold changes nothing. The bitmap is deleted at most once, and no
    // entry keeps it after that.
    void release(CDIB* bitmap);
    // release() with the lock taken here.
    void releaseLocked(CDIB* bitmap);

    // Points slot at the bitmap of key (lock held). When the slot already holds a bitmap whose
    // entry has that key, nothing changes. Otherwise the first entry with the key gains a
    // holder, or a new entry is made with make() (null from make(): no entry, the slot empties);
    // the slot's old bitmap is given back through forget() (for textures made of it) and then
    // release(). Answers the slot's bitmap afterwards.
    template <typename Make, typename Forget>
    CDIB* share(CDIB*& slot, const Entry& key, Make&& make, Forget&& forget);

    StaticTextLabelCache() = default;
    StaticTextLabelCache(const StaticTextLabelCache&) = delete;
    StaticTextLabelCache& operator=(const StaticTextLabelCache&) = delete;

private:
    Entry* holderOf(CDIB* bitmap);
    Entry* find(const Entry& key);
    void giveBack(CDIB*& slot, auto&& forget) {
        if (!slot) return;
        forget(slot);
        release(slot);
        slot = nullptr;
    }

    std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
};

template <typename Make, typename Forget>
CDIB* StaticTextLabelCache::share(CDIB*& slot, const Entry& key, Make&& make, Forget&& forget) {
    if (slot) {
        if (const Entry* held = holderOf(slot); held && Entry::matches(*held, key)) return slot;
    }
    if (Entry* found = find(key)) {
        if (found->bitmap != slot) {
            ++found->refCount;
            CDIB* bitmap = found->bitmap;  // release() below may move the entries
            giveBack(slot, forget);
            slot = bitmap;
        }
        return slot;
    }
    giveBack(slot, forget);
    CDIB* bitmap = make();
    if (!bitmap) return nullptr;
    Entry entry = key;
    entry.bitmap = bitmap;
    entry.refCount = 1;
    entries_.push_back(std::move(entry));
    slot = bitmap;
    return slot;
}
