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
        const TrueTypeFont* font = nullptr;
        std::string text;
        float size = 0.0f;         // device pixels
        std::uint32_t colour = 0;  // 0xAARRGGBB
        int shadow = 0;            // shadow radius, device pixels
        CDIB* bitmap = nullptr;    // owned by the entry
        int refCount = 0;          // slots holding the bitmap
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

    StaticTextLabelCache() = default;
    StaticTextLabelCache(const StaticTextLabelCache&) = delete;
    StaticTextLabelCache& operator=(const StaticTextLabelCache&) = delete;

private:
    std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
};
