# qv_gl_test(<name> [DEPS <lib>...] [X11 <gtest filter>])
# A test program of the OpenGL code: every *_test.cpp of the folder. Each test runs with Mesa's
# software renderer (LIBGL_ALWAYS_SOFTWARE=1), which the OpenGL views are allowed to draw through
# (QV_GL_ALLOW_SOFTWARE_RASTERISER=1: outside the tests they refuse it and the editor draws with
# the kit's software frame), and LeakSanitizer's suppressions of what Mesa and Xlib keep for the
# life of the process (tests/lsan-gl.supp). The tests the X11 filter selects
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
  qv_gl_test_environment(${name}_plain_tests)
  qv_gl_test_environment(${name}_x11_tests LABELS x11 RESOURCE_LOCK)
endfunction()

# qv_gl_test_environment(<test list> [LABELS <label>...] [RESOURCE_LOCK] [NO_LEAK_CHECK])
# The tests of a discovered list draw through OpenGL with Mesa's software renderer (allowed to the
# OpenGL views), LeakSanitizer ignoring only what tests/lsan-gl.supp names. NO_LEAK_CHECK: the
# tests end render threads, which leave GL dispatch state behind allocated by driver code without
# frame pointers, so no suppression can name its stack; leak checking is off for them (the same
# code runs under it in the tests of the GL context and view). RESOURCE_LOCK: they use the display
# (lock xdisplay). Discovery passes no list-valued property through, so a file ctest reads after
# the discovered tests sets them.
function(qv_gl_test_environment list)
  cmake_parse_arguments(ARG "RESOURCE_LOCK;NO_LEAK_CHECK" "" "LABELS" ${ARGN})
  if(ARG_NO_LEAK_CHECK)
    set(environment "LIBGL_ALWAYS_SOFTWARE=1;QV_GL_ALLOW_SOFTWARE_RASTERISER=1")
    string(APPEND environment ";ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
  else()
    set(environment "LIBGL_ALWAYS_SOFTWARE=1;QV_GL_ALLOW_SOFTWARE_RASTERISER=1")
    string(APPEND environment
      ";LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-gl.supp")
  endif()
  set(extra "")
  if(ARG_LABELS)
    string(APPEND extra " LABELS \"${ARG_LABELS}\"")
  endif()
  if(ARG_RESOURCE_LOCK)
    string(APPEND extra " RESOURCE_LOCK xdisplay")
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_gl_properties.cmake)
  file(WRITE ${file}
    "if(${list})\n"
    "  set_tests_properties(\${${list}} PROPERTIES ENVIRONMENT \"${environment}\"${extra})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
