qv_fuzz(fuzz_soundbankimport SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundBankImport_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RackFuzzEditor.cpp DEPS qv_rack qv_device)
