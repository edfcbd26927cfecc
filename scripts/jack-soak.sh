#!/usr/bin/env bash
# Runs the tests that talk to the JACK server (label jack) many times in a row while the machine
# is loaded with a parallel build beside them, to show that they fail only on a real fault.
#
#   bash scripts/jack-soak.sh [rounds]      (default 20)
#
# Builds the ASan and ThreadSanitizer test trees as scripts/test.sh does (SOAK_TSAN=0 leaves the
# latter out) and runs the JACK tests of both in each round, one at a time, as it does; starts the services (scripts/services.sh;
# QV_JACK_SERVER names the JACK server, default qvsoak-<pid>), and keeps a clean rebuild of a
# scratch build folder going at -j$(nproc) (without ccache, so it really compiles) until the rounds
# are done. Prints a line per round (its time, the load, the server's xruns, the tests repeated
# after an xrun) and "N passed, N failed" at the end; exits non-zero when a round failed. Logs go
# to $BUILD_DIR/soak/logs (default build/soak/logs), with the tests' full output for every round
# that repeated or failed a test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/services.sh"

ROUNDS=${1:-20}
BUILD=${BUILD_DIR:-$ROOT/build}
SOAK=$BUILD/soak
mkdir -p "$SOAK/logs"
# The build jobs never exceed the test script's.
BUILD_JOBS=${JOBS:-$(nproc)}

build_log=$SOAK/logs/build.log
: >"$build_log"
echo "== building tests (ASan + UBSan); $build_log"
configure "$BUILD/test" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON
cmake --build "$BUILD/test" -j "$BUILD_JOBS" >>"$build_log" 2>&1 || {
  tail -n 40 "$build_log"
  exit 1
}
if [[ ${SOAK_TSAN:-1} == 1 ]]; then
  echo "== building ThreadSanitizer programs"
  configure "$BUILD/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_WERROR=ON
  cmake --build "$BUILD/tsan" -j "$BUILD_JOBS" --target tsan_tests >>"$build_log" 2>&1 || {
    tail -n 40 "$build_log"
    exit 1
  }
fi

echo "== configuring the load (a clean rebuild at -j$(nproc), over and over)"
configure "$SOAK/load" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON

load_pid=
stop_load() {
  if [[ -n $load_pid ]]; then
    kill -- "-$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=
  fi
}
cleanup() {
  stop_load
  stop_services
}
trap cleanup EXIT

export QV_JACK_SERVER=${QV_JACK_SERVER:-qvsoak-$$}
start_services "$SOAK/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Its own process group, so that stopping it stops the compilers too.
set -m
(
  while :; do
    cmake --build "$SOAK/load" --target clean >/dev/null 2>&1 || true
    CCACHE_DISABLE=1 cmake --build "$SOAK/load" -j "$(nproc)" >/dev/null 2>&1 || true
  done
) &
load_pid=$!
set +m

jack_count=$(ctest --test-dir "$BUILD/test" -N -L jack | sed -n 's/^Total Tests: //p')
echo "== $ROUNDS rounds of the $jack_count JACK tests (server $JACK_DEFAULT_SERVER)"
passed=0
failed=0
for round in $(seq 1 "$ROUNDS"); do
  log=$SOAK/logs/round-$round.log
  xruns_before=$(jack_xruns "$SOAK/logs")
  start=$SECONDS
  ok=1
  ctest --test-dir "$BUILD/test" -L jack -j 1 --output-on-failure --timeout 300 >"$log" 2>&1 ||
    ok=0
  if [[ ${SOAK_TSAN:-1} == 1 ]]; then
    TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$BUILD/tsan" -L tsan -L jack -j 1 \
      --output-on-failure --timeout 300 >>"$log" 2>&1 || ok=0
  fi
  # A repeat that passed shows only in the full output of its test: the full outputs of a round
  # with a repeat or a failure are kept beside its log.
  full_logs=("$BUILD/test/Testing/Temporary/LastTest.log")
  [[ ${SOAK_TSAN:-1} == 1 ]] && full_logs+=("$BUILD/tsan/Testing/Temporary/LastTest.log")
  repeated=$(cat "${full_logs[@]}" 2>/dev/null | sed -n 's/^repeated \([^ ]*\) .*/\1/p' |
    sort -u | tr '\n' ' ' || true)
  repeated=${repeated% }
  repeats=$(cat "${full_logs[@]}" 2>/dev/null | grep -c '^repeated ' || true)
  if ((repeats > 0 || ok == 0)); then
    cat "${full_logs[@]}" >"$SOAK/logs/round-$round.full.log" 2>/dev/null || true
  fi
  failures=$(grep -E '^[[:space:]]+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)' \
    "$log" | sed -E 's/^[[:space:]]+[0-9]+ - //' | tr '\n' ' ' || true)
  load=$(cut -d' ' -f1 /proc/loadavg)
  summary="round $round/$ROUNDS: $((SECONDS - start)) s, load $load, server xruns"
  summary+=" $(($(jack_xruns "$SOAK/logs") - xruns_before)),"
  summary+=" repeats $repeats${repeated:+ ($repeated)}"
  if ((ok)); then
    passed=$((passed + 1))
    echo "$summary: passed"
  else
    failed=$((failed + 1))
    echo "$summary: FAILED ${failures:-(see $log)}"
  fi
done
stop_load
echo "$passed passed, $failed failed"
((failed == 0))
