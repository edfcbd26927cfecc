# The standalone MIDI programs on Windows: a GUI executable per product (the deliverables are the
# 32-bit build's; the 64-bit build makes the same programs as test peers), with its resource
# script (menu, accelerators, About and MIDI Setup dialogs, strings, icon, manifest; no version
# resource, which only the plug-in modules carry) made from StandaloneProgram.rc.in with the
# product's texts, the ones the product's description gives (standalone/*Product.cpp). The program
# reads the title (103) and class (109) strings; the Wine tests of the programs find its window by
# them and read About's and MIDI Setup's texts. String 202, the settings key, is read by no code or
# test: the program takes its key from the description.
set(QV_ICON_SCRIPT ${PROJECT_SOURCE_DIR}/tools/iconmake/make_icon.py)

# qv_windows_program(<product> <initial> <description source> <texts...>)
function(qv_windows_program product initial)
  cmake_parse_arguments(RC "" "CLASS;SETTINGS_KEY;ABOUT_RIGHTS" "" ${ARGN})
  set(QV_RC_TITLE ${product})
  set(QV_RC_CLASS ${RC_CLASS})
  # The resource compiler reads C escapes: the key's backslashes are doubled.
  string(REPLACE "\\" "\\\\" QV_RC_SETTINGS_KEY "${RC_SETTINGS_KEY}")
  set(QV_RC_ABOUT_TITLE "About ${product}")
  set(QV_RC_ABOUT_VERSION "${product} Version 1.02")
  set(QV_RC_ABOUT_RIGHTS "${RC_ABOUT_RIGHTS}")
  set(QV_RC_MIDI_SETUP_TITLE "${product} MIDI Setup")
  set(QV_RC_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/StandaloneProgram.manifest)
  set(QV_RC_ICON ${CMAKE_CURRENT_BINARY_DIR}/${product}.ico)
  add_custom_command(OUTPUT ${QV_RC_ICON}
    COMMAND /usr/bin/python3 ${QV_ICON_SCRIPT} ${initial} ${QV_RC_ICON}
    DEPENDS ${QV_ICON_SCRIPT}
    COMMENT "Drawing the ${product} program icon"
    VERBATIM)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${product}-StandaloneMIDI.rc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/StandaloneProgram.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${QV_RC_ICON};${QV_RC_MANIFEST}")
  add_executable(${product}-StandaloneMIDI WIN32 ${CMAKE_CURRENT_LIST_DIR}/${product}WinMain.cpp ${rc})
  set_target_properties(${product}-StandaloneMIDI PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

qv_windows_program(Tobrace T CLASS TOBRACE SETTINGS_KEY "SOFTWARE\\Qorvane\\Tobrace"
  ABOUT_RIGHTS "Copyright (C) Qorvane")
qv_windows_program(Parlune P CLASS PARLUNE SETTINGS_KEY "SOFTWARE\\Qorvane\\Parlune"
  ABOUT_RIGHTS "Copyright (C) Qorvane")
target_link_libraries(Tobrace-StandaloneMIDI PRIVATE qv_windowsprogram qv_rack_editor)
target_link_libraries(Parlune-StandaloneMIDI PRIVATE qv_windowsprogram qv_keyboard_editor)
