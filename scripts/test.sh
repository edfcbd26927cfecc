#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# starts the services the tests need, runs them, then the ThreadSanitizer programs and a short
# fuzzing pass, and last the tests that talk to the JACK server (label jack), one at a time in
# both builds: they run apart from the CPU-heavy work, which would make their clients late. The
# checks in real hosts (label realhost: the JUCE test host, Ardour) run in that serial stage too,
# from a build folder of their own without sanitisers, since the hosts load the bundle into their
# own process. Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/services.sh"

bash "$ROOT/scripts/deps.sh"

BUILD=${BUILD_DIR:-$ROOT/build}
FUZZ_SECONDS=${FUZZ_SECONDS:-5}
mkdir -p "$BUILD/logs"
# Pictures the window tests take on purpose (the program's windows) go here too.
export QV_LOG_DIR=${QV_LOG_DIR:-$BUILD/logs}

stage "building tests (ASan + UBSan)"
configure "$BUILD/test" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON
cmake --build "$BUILD/test" -j "$JOBS"

stage "building ThreadSanitizer programs"
configure "$BUILD/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_WERROR=ON
cmake --build "$BUILD/tsan" -j "$JOBS" --target tsan_tests

stage "building fuzz targets (clang)"
configure "$BUILD/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$BUILD/fuzz" -j "$JOBS" --target fuzz_all

stage "building both products' bundles and the real-host checks (no sanitisers)"
configure "$BUILD/hosts" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_HOST_TESTS=ON -DQV_WERROR=ON
cmake --build "$BUILD/hosts" -j "$JOBS" --target Tobrace_vst3 Parlune_vst3 vst3host hosts_tests \
  factorydump

# The Windows targets (mingw-w64): the 64-bit one with its tests, which run under Wine, and the
# JUCE test host, whose checks the Linux program built above runs under Wine on the DLLs; the
# 32-bit one builds what its deliverables need. Their dependencies are built from Debian's sources
# the first time a build folder is configured.
stage "building the Windows targets (mingw-w64)"
# -O2 (g++ 12 warns falsely about array bounds at -O3 in test code); the package script's
# release builds are -O3. The placeholder factory dumps come from the Linux factorydump built
# above: no Wine runs while they build.
factorydump=-DQV_FACTORYDUMP=$BUILD/hosts/tools/factorydump/factorydump
configure "$BUILD/win64" --toolchain "$ROOT/cmake/toolchains/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON -DQV_HOST_TESTS=ON "$factorydump"
cmake --build "$BUILD/win64" -j "$JOBS"
configure "$BUILD/win32" --toolchain "$ROOT/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON -DQV_BUILD_TESTS=OFF -DQV_WINMM_DOUBLE=ON \
  "$factorydump"
cmake --build "$BUILD/win32" -j "$JOBS"

# JUCE carries a copy of the VST 3 SDK headers; only the test host may see them. Fails when a
# tracked file elsewhere includes a JUCE module or an SDK header, or when a compile command of any
# other target has JUCE's folder on its include path.
stage "checking that only tools/vst3host includes from JUCE"
juce_leaks=$(cd "$ROOT" && git ls-files -z -- ':!tools/vst3host/' ':!scripts/test.sh' |
  xargs -0 grep -IlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](juce_[a-z_]+/|JuceHeader\.h|pluginterfaces/|public\.sdk/|base/source/|base/thread/|vstgui/)' \
  2>/dev/null || true)
for dir in "$BUILD/test" "$BUILD/tsan" "$BUILD/fuzz" "$BUILD/hosts" "$BUILD/win64"; do
  [[ -f "$dir/compile_commands.json" ]] || continue
  juce_leaks+=$(grep -E '"command":.*(/usr/share/juce|VST3_SDK)' "$dir/compile_commands.json" |
    grep -v -- '-o tools/vst3host/CMakeFiles/vst3host\.dir/' | sed 's/^/\n/' || true)
done
if [[ -n "${juce_leaks//[[:space:]]/}" ]]; then
  echo "JUCE or VST 3 SDK headers used outside tools/vst3host:"
  echo "$juce_leaks"
  exit 1
fi

trap stop_services EXIT
start_services "$BUILD/logs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0

stage "tests (all but the JACK ones)"
ctest --test-dir "$BUILD/test" -LE jack -j "$JOBS" --output-on-failure --timeout 300 || status=1

stage "ThreadSanitizer tests (all but the JACK ones)"
tsan_has() {
  ctest --test-dir "$BUILD/tsan" -N "$@" 2>/dev/null | grep -q 'Total Tests: [1-9]'
}
if tsan_has -L tsan -LE jack; then
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$BUILD/tsan" -L tsan -LE jack -j "$JOBS" \
    --output-on-failure --timeout 300 || status=1
else
  echo "(none yet)"
fi

stage "fuzzing, ${FUZZ_SECONDS}s a target, $JOBS at a time"
# Each fuzzer runs on one core: as many run side by side as there are cores. A target's result
# is its exit status, kept beside its log and read once all have ended.
fuzz_one() {
  local target=$1 corpus seeds=()
  corpus="$BUILD/fuzz/corpus/$target"
  mkdir -p "$corpus"
  [[ -d "$ROOT/tests/fuzz/corpus/$target" ]] && seeds=("$ROOT/tests/fuzz/corpus/$target")
  local rc=0
  "$BUILD/fuzz/tests/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 \
    "$corpus" "${seeds[@]}" >"$BUILD/logs/$target.log" 2>&1 || rc=$?
  echo "$rc" >"$BUILD/logs/$target.status"
}
fuzz_targets=()
while read -r target; do
  [[ -n "$target" ]] && fuzz_targets+=("$target")
done <"$BUILD/fuzz/tests/fuzz/fuzz_targets.txt"
# Only the fuzzers' own processes are waited for: the services run in the background too.
fuzz_pids=()
for target in "${fuzz_targets[@]}"; do
  rm -f "$BUILD/logs/$target.status"
  fuzz_one "$target" &
  fuzz_pids+=($!)
  if ((${#fuzz_pids[@]} >= JOBS)); then
    wait -n "${fuzz_pids[@]}" || true
    still=()
    for pid in "${fuzz_pids[@]}"; do
      kill -0 "$pid" 2>/dev/null && still+=("$pid")
    done
    fuzz_pids=("${still[@]}")
  fi
done
for pid in "${fuzz_pids[@]}"; do
  wait "$pid" || true
done
for target in "${fuzz_targets[@]}"; do
  if [[ "$(cat "$BUILD/logs/$target.status" 2>/dev/null)" == 0 ]]; then
    echo "fuzz $target: ok"
  else
    echo "fuzz $target: FAILED"
    tail -n 40 "$BUILD/logs/$target.log"
    status=1
  fi
done

# Their own serial stage: the server's cycle waits for every client, so one test at a time keeps
# the cycle short. A test that fails while the server reports an xrun is repeated by its program
# (at most three runs, each said in the test's output); any other failure counts.
stage "JACK tests, one at a time"
ctest --test-dir "$BUILD/test" -L jack -j 1 --output-on-failure --timeout 300 || status=1
if tsan_has -L tsan -L jack; then
  stage "JACK tests under ThreadSanitizer, one at a time"
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$BUILD/tsan" -L tsan -L jack -j 1 \
    --output-on-failure --timeout 300 || status=1
fi
# Wine's prefix is made anew for every run, before the tests, so they do not race to make it.
stage "Windows tests under Wine"
# A crash ends the program instead of starting Wine's debugger; the prefix's user folders
# (Documents and the rest) link to a home of the build folder, not to the user's own.
(
  export WINEPREFIX="$BUILD/win64/wineprefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" HOME="$BUILD/win64/winehome"
  rm -rf "$WINEPREFIX" "$HOME"
  mkdir -p "$HOME"
  wine_setup "$BUILD/wine-bin"
  if ! wine wineboot -i >"$BUILD/logs/wineboot.log" 2>&1; then
    echo "Wine could not make its prefix:"
    cat "$BUILD/logs/wineboot.log"
    exit 1
  fi
  code=0
  ctest --test-dir "$BUILD/win64" -L wine -j "$JOBS" --output-on-failure --timeout 900 || code=1
  wineserver -k 2>/dev/null || true
  exit $code
) || status=1

# The hosts' transcripts, session and state files stay in the log folder.
stage "checks in real hosts, one at a time"
export QV_HOST_LOG_DIR="$BUILD/logs/hosts"
mkdir -p "$QV_HOST_LOG_DIR"
ctest --test-dir "$BUILD/hosts" -L realhost -j 1 --output-on-failure --timeout 900 || status=1
stage ""
echo "-- all: $(( $(date +%s) - QV_SCRIPT_START )) s"
echo "JACK server: $(jack_xruns "$BUILD/logs") xruns logged"
# A repeat that passed shows only in the full output of its test.
grep -h '^repeated ' "$BUILD/test/Testing/Temporary/LastTest.log" \
  "$BUILD/tsan/Testing/Temporary/LastTest.log" 2>/dev/null || true

exit $status
