qv_fuzz(fuzz_racksounddump SOURCES ${CMAKE_CURRENT_LIST_DIR}/RackSoundDump_fuzz.cpp DEPS qv_rack qv_device)
