#include "editor/EditorCaches.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"

namespace {

struct BitmapCache {
    std::vector<std::int32_t> ids;
    std::vector<CDIB*> bitmaps;  // parallel to ids; each holds one reference for the cache
    // Released at process exit like every other cached bitmap.
    ~BitmapCache() {
        for (CDIB* dib : bitmaps) delete dib;
    }
};

BitmapCache& bitmapCache() {
    static BitmapCache cache;
    return cache;
}

std::atomic<FontCacheClearer> fontCacheClearer{nullptr};

// An opaque copy of the PNG resource named by the decimal identifier; 0 x 0 when there is none
// or it does not decode.
CDIB* loadBitmap(std::int32_t id) {
    const CBitmap png(id);
    auto* dib = new CDIB(png.getWidth(), png.getHeight(), false);
    if (png.hasPixels() && dib->hasPixels())
        std::memcpy(dib->getPixels(), png.getPixels(),
                    std::size_t(png.getStride()) * std::size_t(png.getHeight()));
    dib->setDirty(true);
    dib->setScale(1.0f);
    dib->setSnapToPixels(0);
    dib->setSnapOutward(0);
    return dib;
}

}  // namespace

std::mutex& editorCachesLock() {
    static std::mutex lock;
    return lock;
}

CDIB* getCachedBitmap(std::int32_t id) {
    if (id == 0) return nullptr;
    BitmapCache& cache = bitmapCache();
    std::lock_guard guard(editorCachesLock());
    for (std::size_t i = 0; i < cache.ids.size(); ++i)
        if (cache.ids[i] == id && cache.bitmaps[i]) return cache.bitmaps[i];
    CDIB* dib = loadBitmap(id);
    dib->remember();  // the cache's own reference
    cache.ids.push_back(id);
    cache.bitmaps.push_back(dib);
    return dib;
}

void clearBitmapCache() {
    BitmapCache& cache = bitmapCache();
    std::lock_guard guard(editorCachesLock());
    // Whatever the count: no view outlives the last editor, so nobody still holds one.
    for (CDIB* dib : cache.bitmaps) delete dib;
    cache.bitmaps.clear();
    cache.ids.clear();
}

void setFontCacheClearer(FontCacheClearer clearer) {
    fontCacheClearer.store(clearer);
}

void clearFontCache() {
    clearTrueTypeFontCache();
    if (FontCacheClearer clearer = fontCacheClearer.load()) clearer();
}
