qv_fuzz(fuzz_statechunk SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateChunk_fuzz.cpp DEPS qv_core)
