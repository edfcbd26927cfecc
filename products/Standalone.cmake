if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/StandaloneWindows.cmake)
  return()
endif()
# The standalone MIDI programs: a 64-bit executable per product, in this build folder
# (scripts/run.sh starts $BUILD/products/<product>-StandaloneMIDI).
add_executable(Tobrace-StandaloneMIDI ${CMAKE_CURRENT_LIST_DIR}/TobraceStandaloneMain.cpp)
target_link_libraries(Tobrace-StandaloneMIDI PRIVATE qv_standaloneprogram qv_rack_editor)
add_executable(Parlune-StandaloneMIDI ${CMAKE_CURRENT_LIST_DIR}/ParluneStandaloneMain.cpp)
target_link_libraries(Parlune-StandaloneMIDI PRIVATE qv_standaloneprogram qv_keyboard_editor)
set_target_properties(Tobrace-StandaloneMIDI Parlune-StandaloneMIDI PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
