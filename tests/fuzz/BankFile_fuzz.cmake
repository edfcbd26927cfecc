qv_fuzz(fuzz_bankfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/BankFile_fuzz.cpp DEPS qv_rack qv_device qv_keyboard)
