qv_fuzz(fuzz_xmlparser SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlParser_fuzz.cpp DEPS qv_editor)
