#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# starts the services the tests need, runs them, then the ThreadSanitizer programs and a short
# fuzzing pass. Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/services.sh"

bash "$ROOT/scripts/deps.sh"

BUILD=${BUILD_DIR:-$ROOT/build}
FUZZ_SECONDS=${FUZZ_SECONDS:-5}
mkdir -p "$BUILD/logs"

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

echo "== tests"
ctest --test-dir "$BUILD/test" -j "$JOBS" --output-on-failure --timeout 300 || status=1

echo "== ThreadSanitizer tests"
if ctest --test-dir "$BUILD/tsan" -N -L tsan 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$BUILD/tsan" -L tsan -j "$JOBS" \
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

exit $status
