qv_fuzz(fuzz_midimap SOURCES ${CMAKE_CURRENT_LIST_DIR}/MIDIMap_fuzz.cpp DEPS qv_rack qv_device)
