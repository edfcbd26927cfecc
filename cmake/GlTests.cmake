# qv_gl_test(<name> [DEPS <lib>...] [X11 <gtest filter>])
# A test program of the OpenGL code: every *_test.cpp of the folder. Each test runs with Mesa's
# software renderer (LIBGL_ALWAYS_SOFTWARE=1) and LeakSanitizer's suppressions of what Mesa and
# Xlib keep for the life of the process (tests/lsan-glx.supp). The tests the X11 filter selects
# use the display of $DISPLAY: label x11 and the resource lock xdisplay, like the other X11 tests.
include_guard(GLOBAL)

function(qv_gl_test name)
  cmake_parse_arguments(ARG "" "X11" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qv_testsupport GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_X11}"
    TEST_LIST ${name}_plain_tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_X11}"
    TEST_LIST ${name}_x11_tests)
  # Discovery passes no list-valued property through: a file ctest reads after the discovered
  # tests sets them.
  set(environment
    "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-glx.supp")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${file}
    "if(${name}_plain_tests)\n"
    "  set_tests_properties(\${${name}_plain_tests} PROPERTIES ENVIRONMENT \"${environment}\")\n"
    "endif()\n"
    "if(${name}_x11_tests)\n"
    "  set_tests_properties(\${${name}_x11_tests} PROPERTIES ENVIRONMENT \"${environment}\"\n"
    "    LABELS x11 RESOURCE_LOCK xdisplay)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
