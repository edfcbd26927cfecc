qv_fuzz(fuzz_cdib SOURCES ${CMAKE_CURRENT_LIST_DIR}/CDIB_fuzz.cpp DEPS qv_editor)
