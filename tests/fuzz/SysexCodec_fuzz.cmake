qv_fuzz(fuzz_sysexcodec SOURCES ${CMAKE_CURRENT_LIST_DIR}/SysexCodec_fuzz.cpp DEPS qv_rack qv_device)
