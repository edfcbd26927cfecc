qv_fuzz(fuzz_userdirs SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserDirs_fuzz.cpp DEPS qv_platform)
