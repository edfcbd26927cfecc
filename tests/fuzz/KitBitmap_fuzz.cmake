qv_fuzz(fuzz_kitbitmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/KitBitmap_fuzz.cpp DEPS qv_kitgui)
