qv_fuzz(fuzz_linksysexcontainer SOURCES ${CMAKE_CURRENT_LIST_DIR}/LinkSysexContainer_fuzz.cpp DEPS qv_rack qv_device)
