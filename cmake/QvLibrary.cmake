# The sub-folder that holds a folder's code for the system the build is for.
if(WIN32)
  set(QV_SYSTEM_FOLDER win32)
else()
  set(QV_SYSTEM_FOLDER linux)
endif()

# qv_library(<target> [DEPS <lib>...])
# One static library per source folder: every .cpp of the folder (not of sub-folders that are
# libraries of their own) and of its sub-folder for the build's system (linux/ or win32/), headers
# included as "<folder>/<file>.h" from the source root.
function(qv_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/${QV_SYSTEM_FOLDER}/*.cpp)
  if(NOT sources)
    # A folder whose first code has not landed yet still gives a library to link against.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${sources} "// no sources yet\n")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# qv_test(<name> [DEPS <lib>...] [LABELS <label>...] [TSAN] [JACK <gtest filter>]
#         [X11 <gtest filter>])
# One test program per tests/ folder: every *_test.cpp in it, each test case registered with CTest.
# TSAN: the program also runs in the ThreadSanitizer configuration (target tsan_tests, label tsan).
# JACK: the tests the filter selects talk to the JACK server. They get the label jack (the test
# script runs them on their own, one at a time, after the CPU-heavy work), the resource lock
# jackserver, a per-test watchdog and a longer time-out (a test spoiled by a server xrun runs up
# to three times); the program gets the JACK test main (tests/support/JackTestMain.cpp).
# X11: the tests the filter selects use the X display of $DISPLAY (moving its pointer, taking its
# keyboard). They get the label x11 and the resource lock xdisplay, so they run one at a time.
set(QV_JACK_TEST_SECONDS 120)

# Discovery passes no list-valued property through, so the labels of a discovered test list are
# set by a file that ctest reads after the discovered tests.
function(qv_label_test_list name list labels)
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${list}_labels.cmake)
  file(WRITE ${labels_file} "if(${list})\n"
    "  set_tests_properties(\${${list}} PROPERTIES LABELS \"${labels}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

function(qv_test name)
  cmake_parse_arguments(ARG "TSAN" "JACK;X11" "DEPS;LABELS" ${ARGN})
  if(ARG_TSAN)
    list(APPEND ARG_LABELS tsan)
    set_property(GLOBAL APPEND PROPERTY QV_TSAN_TESTS ${name})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  include(GoogleTest)
  if(ARG_JACK)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qv_testsupport qv_jacktestmain GTest::gmock
      GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qv_testsupport GTest::gmock GTest::gtest_main)
  endif()
  set(special ${ARG_JACK} ${ARG_X11})
  if(special)
    list(JOIN special ":" special)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${special}"
      PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_JACK)
    math(EXPR timeout "${QV_JACK_TEST_SECONDS} * 3 + 60")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_JACK}"
      TEST_LIST ${name}_jack_tests
      PROPERTIES RESOURCE_LOCK jackserver TIMEOUT ${timeout}
      ENVIRONMENT "QV_TEST_WATCHDOG_SECONDS=${QV_JACK_TEST_SECONDS}")
    qv_label_test_list(${name} ${name}_jack_tests "${ARG_LABELS};jack")
  endif()
  if(ARG_X11)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_X11}"
      TEST_LIST ${name}_x11_tests PROPERTIES RESOURCE_LOCK xdisplay)
    qv_label_test_list(${name} ${name}_x11_tests "${ARG_LABELS};x11")
  endif()
endfunction()

# qv_check_layers(<folder>...): the folders lowest first. Stops the configure when a library links
# one of a folder listed after its own, when a folder both products share and listed before the
# last product folder links a product's library (rack/..., keyboard/...), or when one product's
# library links the other's. The sources' includes are checked by scripts/check-layers.py.
function(qv_check_layers)
  set(position 0)
  set(last_product -1)
  foreach(folder IN LISTS ARGN)
    string(REGEX MATCH "^[^/]+" top ${folder})
    set(product "")
    if(top STREQUAL "rack" OR top STREQUAL "keyboard")
      set(product ${top})
      set(last_product ${position})
    endif()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      set(layer_${target} ${position})
      set(product_${target} "${product}")
      set(folder_${target} ${folder})
    endforeach()
    list(APPEND all_targets ${targets})
    math(EXPR position "${position} + 1")
  endforeach()
  set(offences)
  foreach(target IN LISTS all_targets)
    get_target_property(direct ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    string(REGEX MATCHALL "qv_[A-Za-z0-9_]+" linked "${direct};${interface}")
    list(REMOVE_DUPLICATES linked)
    foreach(dep IN LISTS linked)
      if(NOT DEFINED layer_${dep} OR dep STREQUAL target)
        continue()
      endif()
      set(where "${target} (${folder_${target}}/) links ${dep} (${folder_${dep}}/)")
      if(layer_${dep} GREATER layer_${target})
        list(APPEND offences "${where}, a higher layer")
      elseif(product_${dep} AND product_${target} AND NOT product_${dep} STREQUAL product_${target})
        list(APPEND offences "${where}, the other product")
      elseif(product_${dep} AND NOT product_${target} AND layer_${target} LESS last_product)
        list(APPEND offences "${where}, a product from shared code")
      endif()
    endforeach()
  endforeach()
  if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "Libraries break the layers:\n  ${text}")
  endif()
endfunction()
