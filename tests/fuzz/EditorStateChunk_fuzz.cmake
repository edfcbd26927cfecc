# A state chunk applied to a product with the framework editor attached, whose window state is
# part of the state document: the framework editor's test product, built into the target (the
# test folders are not part of the fuzzing configuration).
qv_fuzz(fuzz_editorstatechunk SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorStateChunk_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/tests/framework/TestProduct.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/SystemTestSupport.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/FakeHost.cpp
  DEPS qv_framework qv_resources_tobrace GTest::gtest)
target_include_directories(fuzz_editorstatechunk PRIVATE ${PROJECT_SOURCE_DIR}/tests
  ${PROJECT_SOURCE_DIR}/tests/framework)
