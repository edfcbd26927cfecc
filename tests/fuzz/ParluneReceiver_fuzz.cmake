qv_fuzz(fuzz_parlunereceiver SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParluneReceiver_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParluneFuzzEditor.cpp DEPS qv_keyboard qv_rack qv_device)
