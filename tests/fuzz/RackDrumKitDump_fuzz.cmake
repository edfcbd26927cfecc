qv_fuzz(fuzz_rackdrumkitdump SOURCES ${CMAKE_CURRENT_LIST_DIR}/RackDrumKitDump_fuzz.cpp DEPS qv_rack qv_device)
