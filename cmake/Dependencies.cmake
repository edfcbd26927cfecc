# Third-party libraries, all from Debian packages. Each becomes an imported target qv::<name>.
if(WIN32)
  include(WindowsDependencies)
  find_package(Threads REQUIRED)
  # zlib from libz-mingw-w64-dev, the static archive (not the import library of its DLL).
  find_library(QV_ZLIB_STATIC NAMES libz.a REQUIRED)
  find_path(QV_ZLIB_INCLUDE zlib.h REQUIRED)
  set(ZLIB_LIBRARY ${QV_ZLIB_STATIC} CACHE FILEPATH "" FORCE)
  set(ZLIB_INCLUDE_DIR ${QV_ZLIB_INCLUDE} CACHE PATH "" FORCE)
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)

  find_path(QV_CJSON_INCLUDE cjson/cJSON.h REQUIRED)
  find_library(QV_CJSON_LIBRARY NAMES libcjson.a REQUIRED)
  add_library(qv_cjson INTERFACE)
  target_include_directories(qv_cjson SYSTEM INTERFACE ${QV_CJSON_INCLUDE} ${QV_CJSON_INCLUDE}/cjson)
  target_link_libraries(qv_cjson INTERFACE ${QV_CJSON_LIBRARY})
  # Built without export marks (scripts/windows-deps.sh); its users see the same declarations.
  target_compile_definitions(qv_cjson INTERFACE CJSON_HIDE_SYMBOLS)
  add_library(qv::cjson ALIAS qv_cjson)

  find_path(QV_RTMIDI_INCLUDE rtmidi/RtMidi.h REQUIRED)
  find_library(QV_RTMIDI_LIBRARY NAMES librtmidi.a REQUIRED)
  add_library(qv_rtmidi INTERFACE)
  target_include_directories(qv_rtmidi SYSTEM INTERFACE ${QV_RTMIDI_INCLUDE} ${QV_RTMIDI_INCLUDE}/rtmidi)
  target_link_libraries(qv_rtmidi INTERFACE ${QV_RTMIDI_LIBRARY} winmm)
  target_compile_definitions(qv_rtmidi INTERFACE __WINDOWS_MM__)
  add_library(qv::rtmidi ALIAS qv_rtmidi)

  # The header-only libraries are the system's (they hold no code of the build machine).
  find_path(QV_CONCURRENTQUEUE_DIR concurrentqueue.h PATHS /usr/include
    PATH_SUFFIXES concurrentqueue/moodycamel concurrentqueue REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  add_library(qv_concurrentqueue INTERFACE)
  target_include_directories(qv_concurrentqueue SYSTEM INTERFACE ${QV_CONCURRENTQUEUE_DIR})
  add_library(qv::concurrentqueue ALIAS qv_concurrentqueue)
  find_path(QV_STB_DIR stb_truetype.h PATHS /usr/include PATH_SUFFIXES stb REQUIRED
    NO_CMAKE_FIND_ROOT_PATH)
  add_library(qv_stb INTERFACE)
  target_include_directories(qv_stb SYSTEM INTERFACE ${QV_STB_DIR})
  add_library(qv::stb ALIAS qv_stb)

  # OpenGL 1.1 and WGL from the system's opengl32; GDI beside it for pixel formats.
  add_library(OpenGL::OpenGL INTERFACE IMPORTED)
  set_target_properties(OpenGL::OpenGL PROPERTIES INTERFACE_LINK_LIBRARIES "opengl32;gdi32")

  if(QV_BUILD_TESTS)
    find_package(GTest CONFIG REQUIRED)
  endif()
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(X11 REQUIRED)
if(NOT X11_Xrandr_FOUND)
  message(FATAL_ERROR "libxrandr-dev is missing")
endif()
# Fixed-function OpenGL and GLX through the vendor-neutral libraries (libgl-dev, libglx-dev).
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)

pkg_check_modules(QV_CJSON REQUIRED IMPORTED_TARGET libcjson)
pkg_check_modules(QV_RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
pkg_check_modules(QV_JACK REQUIRED IMPORTED_TARGET jack)
add_library(qv::cjson ALIAS PkgConfig::QV_CJSON)
add_library(qv::rtmidi ALIAS PkgConfig::QV_RTMIDI)
add_library(qv::jack ALIAS PkgConfig::QV_JACK)

find_path(QV_CONCURRENTQUEUE_DIR concurrentqueue.h PATH_SUFFIXES concurrentqueue/moodycamel concurrentqueue REQUIRED)
add_library(qv_concurrentqueue INTERFACE)
target_include_directories(qv_concurrentqueue SYSTEM INTERFACE ${QV_CONCURRENTQUEUE_DIR})
add_library(qv::concurrentqueue ALIAS qv_concurrentqueue)

find_path(QV_STB_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
add_library(qv_stb INTERFACE)
target_include_directories(qv_stb SYSTEM INTERFACE ${QV_STB_DIR})
add_library(qv::stb ALIAS qv_stb)

if(QV_BUILD_TESTS OR QV_FUZZ)
  find_package(GTest REQUIRED)
endif()
if(QV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
