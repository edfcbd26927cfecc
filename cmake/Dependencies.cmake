# Third-party libraries, all from Debian packages. Each becomes an imported target qv::<name>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)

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
