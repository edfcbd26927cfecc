# The standalone MIDI programs: a 64-bit executable per product, in this build folder
# (scripts/run.sh starts $BUILD/products/Tobrace-StandaloneMIDI).
add_executable(Tobrace-StandaloneMIDI ${CMAKE_CURRENT_LIST_DIR}/TobraceStandaloneMain.cpp)
target_link_libraries(Tobrace-StandaloneMIDI PRIVATE qv_standaloneprogram qv_rack_editor)
set_target_properties(Tobrace-StandaloneMIDI PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
