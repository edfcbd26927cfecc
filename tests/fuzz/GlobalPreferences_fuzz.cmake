qv_fuzz(fuzz_globalprefs SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlobalPreferences_fuzz.cpp DEPS qv_core)
