qv_fuzz(fuzz_synthdevice SOURCES ${CMAKE_CURRENT_LIST_DIR}/SynthDevice_fuzz.cpp DEPS qv_synthsim)
