qv_fuzz(fuzz_midiinputqueue SOURCES ${CMAKE_CURRENT_LIST_DIR}/MidiInputQueue_fuzz.cpp DEPS qv_platform)
