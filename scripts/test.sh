#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# starts the services the tests need, runs them, then the ThreadSanitizer programs and a short
# fuzzing pass, and last the tests that talk to the JACK server (label jack), one at a time in
# both builds: they run apart from the CPU-heavy work, which would make their clients late.
# Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/services.sh"

bash "$ROOT/scripts/deps.sh"

BUILD=${BUILD_DIR:-$ROOT/build}
FUZZ_SECONDS=${FUZZ_SECONDS:-5}
mkdir -p "$BUILD/logs"
# Pictures the window tests take on purpose (the program's windows) go here too.
export QV_LOG_DIR=${QV_LOG_DIR:-$BUILD/logs}

echo "== building tests (ASan + UBSan)"
configure "$BUILD/test" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON
cmake --build "$BUILD/test" -j "$JOBS"

echo "== building ThreadSanitizer programs"
configure "$BUILD/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_WERROR=ON
cmake --build "$BUILD/tsan" -j "$JOBS" --target tsan_tests

echo "== building fuzz targets (clang)"
configure "$BUILD/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$BUILD/fuzz" -j "$JOBS" --target fuzz_all

trap stop_services EXIT
start_services "$BUILD/logs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0

echo "== tests (all but the JACK ones)"
ctest --test-dir "$BUILD/test" -LE jack -j "$JOBS" --output-on-failure --timeout 300 || status=1

echo "== ThreadSanitizer tests (all but the JACK ones)"
tsan_has() {
  ctest --test-dir "$BUILD/tsan" -N "$@" 2>/dev/null | grep -q 'Total Tests: [1-9]'
}
if tsan_has -L tsan -LE jack; then
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$BUILD/tsan" -L tsan -LE jack -j "$JOBS" \
    --output-on-failure --timeout 300 || status=1
else
  echo "(none yet)"
fi

echo "== fuzzing, ${FUZZ_SECONDS}s a target"
while read -r target; do
  [[ -n "$target" ]] || continue
  corpus="$BUILD/fuzz/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [[ -d "$ROOT/tests/fuzz/corpus/$target" ]] && seeds=("$ROOT/tests/fuzz/corpus/$target")
  if "$BUILD/fuzz/tests/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 \
      "$corpus" "${seeds[@]}" >"$BUILD/logs/$target.log" 2>&1; then
    echo "fuzz $target: ok"
  else
    echo "fuzz $target: FAILED"
    tail -n 40 "$BUILD/logs/$target.log"
    status=1
  fi
done <"$BUILD/fuzz/tests/fuzz/fuzz_targets.txt"

# Their own serial stage: the server's cycle waits for every client, so one test at a time keeps
# the cycle short. A test that fails while the server reports an xrun is repeated by its program
# (at most three runs, each said in the test's output); any other failure counts.
echo "== JACK tests, one at a time"
ctest --test-dir "$BUILD/test" -L jack -j 1 --output-on-failure --timeout 300 || status=1
if tsan_has -L tsan -L jack; then
  echo "== JACK tests under ThreadSanitizer, one at a time"
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$BUILD/tsan" -L tsan -L jack -j 1 \
    --output-on-failure --timeout 300 || status=1
fi
echo "JACK server: $(jack_xruns "$BUILD/logs") xruns logged"
# A repeat that passed shows only in the full output of its test.
grep -h '^repeated ' "$BUILD/test/Testing/Temporary/LastTest.log" \
  "$BUILD/tsan/Testing/Temporary/LastTest.log" 2>/dev/null || true

exit $status
