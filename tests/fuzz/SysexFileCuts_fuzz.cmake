qv_fuzz(fuzz_sysexfilecuts SOURCES ${CMAKE_CURRENT_LIST_DIR}/SysexFileCuts_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RackFuzzEditor.cpp DEPS qv_rack qv_device)
