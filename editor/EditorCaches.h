#pragma once
// The process-wide bitmap cache the editors' layouts share: bitmaps by resource identifier,
// built on first use, emptied when the last editor goes.

#include <cstdint>

class CDIB;

// The bitmap of PNG resource `id` (the resource named by the decimal identifier, type "PNG");
// an empty 0 x 0 bitmap when there is no such resource or it does not decode. Null only for
// id 0. The cache holds one reference; callers that keep the bitmap beyond the last editor's
// life must remember it themselves.
CDIB* getCachedBitmap(std::int32_t id);

// Deletes every cached bitmap, whatever its reference count, and empties the cache.
void clearBitmapCache();

// Empties the font cache; installed by the font code when it first caches a font (the editor
// layer itself keeps no fonts).
using FontCacheClearer = void (*)();
void setFontCacheClearer(FontCacheClearer clearer);
void clearFontCache();
