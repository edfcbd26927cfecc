qv_fuzz(fuzz_sysexreceiver SOURCES ${CMAKE_CURRENT_LIST_DIR}/SysexReceiver_fuzz.cpp DEPS qv_rack qv_device)
