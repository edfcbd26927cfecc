# The libraries of a Windows build, built from Debian's sources into the build folder the first
# time it is configured (scripts/windows-deps.sh), then found there like any installed package.
set(QV_WINDOWS_DEPS_DIR ${CMAKE_BINARY_DIR}/deps CACHE PATH
  "Where the Windows build's dependencies are unpacked, built and installed")
# The JUCE test host needs libjpeg besides.
set(qv_windows_deps_juce)
if(QV_HOST_TESTS)
  set(qv_windows_deps_juce --juce)
endif()
execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh ${CMAKE_TOOLCHAIN_FILE}
          ${QV_WINDOWS_DEPS_DIR} ${qv_windows_deps_juce}
  RESULT_VARIABLE qv_windows_deps_result)
if(NOT qv_windows_deps_result EQUAL 0)
  message(FATAL_ERROR "The Windows dependencies were not built: the line above names the one that failed")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${QV_WINDOWS_DEPS_DIR}/prefix)
