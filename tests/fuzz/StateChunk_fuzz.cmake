qv_fuzz(fuzz_statechunk SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateChunk_fuzz.cpp DEPS qv_core)
# The same target over the keyboard's scratch model.
qv_fuzz(fuzz_statechunk_parlune SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateChunk_fuzz.cpp
        DEPS qv_keyboard)
target_compile_definitions(fuzz_statechunk_parlune PRIVATE QV_STATECHUNK_PARLUNE)
