qv_fuzz(fuzz_parlunedumpparsers SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParluneDumpParsers_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParluneFuzzEditor.cpp DEPS qv_keyboard qv_rack qv_device)
