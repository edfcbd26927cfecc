qv_fuzz(fuzz_rackperformancedump SOURCES ${CMAKE_CURRENT_LIST_DIR}/RackPerformanceDump_fuzz.cpp DEPS qv_rack qv_device)
