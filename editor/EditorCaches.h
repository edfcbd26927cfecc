#pragma once
// The process-wide caches the editors share: bitmaps by resource identifier and TrueType fonts
// by name (editor/TrueTypeFont.h), built on first use, emptied when the last editor goes.

#include <cstdint>
#include <mutex>

class CDIB;

// The bitmap of PNG resource `id` (the resource named by the decimal identifier, type "PNG");
// an empty 0 x 0 bitmap when there is no such resource or it does not decode. Null only for
// id 0. The cache holds one reference; callers that keep the bitmap beyond the last editor's
// life must remember it themselves.
CDIB* getCachedBitmap(std::int32_t id);

// Deletes every cached bitmap, whatever its reference count, and empties the cache.
void clearBitmapCache();

// The one lock of both caches: the GUI thread and a render thread fill them, and editors of two
// plug-in instances may build their layouts at the same time. Held only while a cache is
// searched, filled or emptied, never while calling out of the cache code.
std::mutex& editorCachesLock();

// Frees every cached font, then calls the observer, if one is installed (a test seam).
using FontCacheClearer = void (*)();
void setFontCacheClearer(FontCacheClearer clearer);
void clearFontCache();
