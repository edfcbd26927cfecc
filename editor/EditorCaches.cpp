#include "editor/EditorCaches.h"

#include "editor/CDIB.h"

CDIB* getCachedBitmap(std::int32_t /*id*/) { return nullptr; }

void clearBitmapCache() {}

void setFontCacheClearer(FontCacheClearer /*clearer*/) {}

void clearFontCache() {}
