#!/usr/bin/env bash
# Measures what the editors cost while nothing changes: the CPU time of each product's standalone
# program and of its plug-in in the JUCE test host, with the editor drawn and idle, on the OpenGL
# and the software drawing path, with the window shown and then hidden (in the host also before
# the editor is first opened: the host's and the plug-in's own cost without it); beside them, empty
# threads that wake every 1 ms and every 10 ms, the timers the programs must run (the
# standalone's MIDI clock, the editor's idle timer). It prints a table and exits 0: it measures,
# it does not judge (the goal is an idle cost within 1 % of a core of the timers' own).
#
#   bash scripts/idle-bench.sh
#
# IDLE_SECONDS   length of each measurement (30 s)
# IDLE_WARMUP    time after the editor is drawn and before the measurement starts (2 s)
# IDLE_DEADLINE  longest wait for a program to draw its editor, or for any other step (120 s)
# IDLE_DISPLAY   the X display number for the script's own Xvfb (the first free one from 144)
# BUILD_DIR      the build folder (build/idle-bench; release build, with the test host)
# IDLE_LOG_DIR   where the programs' output is kept ($BUILD_DIR/logs/idle-bench)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

IDLE_SECONDS=${IDLE_SECONDS:-30}
IDLE_WARMUP=${IDLE_WARMUP:-2}
IDLE_DEADLINE=${IDLE_DEADLINE:-120}
for v in IDLE_SECONDS IDLE_WARMUP IDLE_DEADLINE; do
  [[ ${!v} =~ ^[0-9]+$ ]] || {
    echo "idle-bench: $v must be a whole number of seconds" >&2
    exit 2
  }
done
((IDLE_SECONDS > 0)) || {
  echo "idle-bench: IDLE_SECONDS must be at least 1" >&2
  exit 2
}

BUILD=${BUILD_DIR:-$ROOT/build/idle-bench}
LOGS=${IDLE_LOG_DIR:-$BUILD/logs/idle-bench}
TICKS=$(getconf CLK_TCK)

# ---- Processes the script started, ended at exit whatever happens ---------------------------------
STARTED=()
WORK=
cleanup() {
  local pid
  for pid in "${STARTED[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${STARTED[@]}"; do
    stop_process "$pid"
  done
  STARTED=()
  [[ -n "$WORK" ]] && rm -rf "$WORK"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# stop_process <pid>: SIGTERM, then SIGKILL when it has not ended within the deadline; reaps it.
stop_process() {
  local pid=$1 end=$((SECONDS + IDLE_DEADLINE))
  kill -TERM "$pid" 2>/dev/null || true
  while running "$pid" && ((SECONDS < end)); do
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# running <pid>: the process has not ended (a child that ended stays a zombie until it is reaped).
running() {
  local state
  state=$(awk '{ sub(/.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z && $state != X ]]
}

# said_or_ended <pid> <record> <file>: the program printed the record, or it ended.
said_or_ended() {
  grep -qs "^$2" "$3" || ! running "$1"
}

# forget <pid>: the process has been stopped.
forget() {
  local keep=() pid
  for pid in "${STARTED[@]}"; do
    [[ $pid == "$1" ]] || keep+=("$pid")
  done
  STARTED=("${keep[@]}")
}

# wait_for <seconds> <command...>: runs the command until it succeeds or the time is up.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# ---- Build ----------------------------------------------------------------------------------------
stage "dependencies"
bash "$ROOT/scripts/deps.sh"
stage "release build in $BUILD"
mkdir -p "$BUILD"
configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=ON \
  -DQV_HOST_TESTS=ON -DQV_WERROR=ON
cmake --build "$BUILD" -j "$JOBS" --target Tobrace-StandaloneMIDI Parlune-StandaloneMIDI \
  Tobrace_vst3 Parlune_vst3 vst3host idleprobe
PROBE=$BUILD/tools/idleprobe/idleprobe
HOST=$BUILD/tools/vst3host/vst3host

# ---- Xvfb -----------------------------------------------------------------------------------------
stage "X server"
mkdir -p "$LOGS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/idle-bench.XXXXXX")
display=${IDLE_DISPLAY:-144}
display=${display#:}
if [[ -z ${IDLE_DISPLAY:-} ]]; then
  while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
  done
fi
# -noreset: without it the server resets when its last client leaves, and the next program's
# connection at that moment is refused.
Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp -noreset >"$LOGS/xvfb.log" 2>&1 &
xvfb=$!
STARTED+=("$xvfb")
export DISPLAY=:$display
end=$((SECONDS + IDLE_DEADLINE))
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  if ! kill -0 "$xvfb" 2>/dev/null || ((SECONDS >= end)); then
    echo "idle-bench: Xvfb on $DISPLAY did not come up; see $LOGS/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done

# ---- Measuring ------------------------------------------------------------------------------------
# cpu_ticks <pid>|<pid>/<thread id>: the process's user and system time so far (all its
# threads), or one thread's, in clock ticks.
cpu_ticks() {
  local stat file=/proc/$1/stat
  [[ $1 == */* ]] && file=/proc/${1%/*}/task/${1#*/}/stat
  stat=$(cat "$file" 2>/dev/null) || return 1
  # The name in parentheses may hold spaces: the fields are counted after its closing one.
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo $((${12} + ${13}))
}

# measure <pid>|<pid>/<thread id>...: the share of one core each process (or thread) used over
# IDLE_SECONDS, one a line ("-" for one that ended meanwhile).
measure() {
  local pid before=() after=() i start end
  start=$(date +%s%N)
  for pid in "$@"; do before+=("$(cpu_ticks "$pid" || echo -)"); done
  sleep "$IDLE_SECONDS"
  for pid in "$@"; do after+=("$(cpu_ticks "$pid" || echo -)"); done
  end=$(date +%s%N)
  for i in "${!before[@]}"; do
    if [[ ${before[$i]} == - || ${after[$i]} == - ]]; then
      echo -
    else
      awk -v t="$((after[i] - before[i]))" -v hz="$TICKS" -v ns="$((end - start))" \
        'BEGIN { printf "%.2f\n", 100 * (t / hz) / (ns / 1e9) }'
    fi
  done
}

# The table: one row a line, fields separated by tabs.
ROWS=()
row() {
  local IFS=$'\t'
  ROWS+=("$*")
}

# start_timers <period ms>...: an empty-timer process; its pid in TIMERS_PID.
start_timers() {
  local out=$WORK/timers.$$.$RANDOM
  : >"$out"
  "$PROBE" timers "$@" >>"$out" 2>&1 &
  TIMERS_PID=$!
  STARTED+=("$TIMERS_PID")
  if ! wait_for "$IDLE_DEADLINE" grep -qs '^ready$' "$out"; then
    echo "idle-bench: the timer threads ($*) did not start" >&2
  fi
}

end_timers() {
  stop_process "$TIMERS_PID"
  forget "$TIMERS_PID"
}

# Which drawing path the process really took: OpenGL loads a DRI driver.
drawing_path() {
  if grep -q '_dri\.so' "/proc/$1/maps" 2>/dev/null; then echo opengl; else echo software; fi
}

# A home, settings and system settings folder of a run's own; software path: OpenGL switched off
# the way the user does it, the value "disabled" = "true" under SOFTWARE\Qorvane\OpenGL.
make_home() {
  local dir=$1 path=$2
  mkdir -p "$dir/home" "$dir/config" "$dir/system"
  if [[ $path == software ]]; then
    mkdir -p "$dir/config/qorvane-settings/software/qorvane/opengl"
    echo '{"disabled":"true"}' >"$dir/config/qorvane-settings/software/qorvane/opengl/values.json"
  fi
}

# run_env <dir>: RUN_ENV, the start of a command line (env) that gives the program the run's
# folders and none of the user's MIDI settings. It is a simple command, not a function, so that
# the pid of "... &" is the program's own (env replaces itself with it).
run_env() {
  local dir=$1
  RUN_ENV=(env -u QORVANE_MIDI_API -u XDG_DOCUMENTS_DIR -u XDG_DATA_HOME -u XDG_CACHE_HOME
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" QORVANE_SYSTEM_SETTINGS_DIR="$dir/system")
}

# thread_named <pid> <name>: the id of the process's first thread of that name, if any.
thread_named() {
  local task
  for task in /proc/"$1"/task/*; do
    if [[ $(cat "$task/comm" 2>/dev/null) == "$2" ]]; then
      echo "${task##*/}"
      return 0
    fi
  done
}

# measure_state <product> <host> <path asked> <state> <pid> <timer pid> <timers label>: one row.
measure_state() {
  local product=$1 host=$2 asked=$3 state=$4 pid=$5 timers=$6 label=$7 took results
  if [[ -n $IDLE_WARMUP && $IDLE_WARMUP -gt 0 ]]; then sleep "$IDLE_WARMUP"; fi
  echo "   $product in $host, $asked, $state: measuring $IDLE_SECONDS s"
  # In the JUCE host, the host's own timer thread (JUCE's, which also wakes the message loop for
  # the plug-in's run-loop timers) is shown apart: it is part of the host, not of the plug-in.
  local juce_timer=
  [[ $host == vst3host ]] && juce_timer=$(thread_named "$pid" "JUCE Timer")
  mapfile -t results < <(measure "$pid" "$timers" ${juce_timer:+"$pid/$juce_timer"})
  took=$(drawing_path "$pid")
  # Without an editor nothing draws yet: the path is the one the editor will be asked for.
  [[ $state == "no editor" ]] && took=$asked
  [[ $took == "$asked" ]] || took="$asked (took $took)"
  row "$product" "$host" "$took" "$state" "${results[0]}" "$label ${results[1]}" \
    "$(difference "${results[0]}" "${results[1]}")" "${results[2]:--}"
}

difference() {
  if [[ $1 == - || $2 == - ]]; then
    echo -
  else
    awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; printf "%+.2f %s\n", d, (d <= 1.0 ? "(within 1)" : "(over 1)") }'
  fi
}

# failed_row <product> <host> <path> <what happened>
failed_row() {
  row "$1" "$2" "$3" - - - "$4"
  echo "   $1 in $2, $3: $4" >&2
}

# dismiss_boxes <product> <pid> <log>: without MIDI ports (no ALSA sequencer) the program says so
# in warning boxes ("Qorvane <product>"), one after the other, each in a loop of its own. They
# are closed with OK (Return) as a user would, so that the editor idles in the program's own
# loop; between two checks the editor must have drawn a still picture again, long after the next
# box would have come. Prints the main window once no box came.
dismiss_boxes() {
  local product=$1 pid=$2 log=$3 end=$((SECONDS + IDLE_DEADLINE)) window box
  while ((SECONDS < end)); do
    window=$("$PROBE" drawn --name "$product" --timeout "$IDLE_DEADLINE" --pid "$pid" 2>>"$log") ||
      true
    [[ -n $window ]] || return 1
    box=$(xdotool search --onlyvisible --name "^Qorvane $product\$" 2>/dev/null | head -n 1) || true
    if [[ -z $box ]]; then
      echo "$window"
      return 0
    fi
    echo "   closing a warning box" >&2
    xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    wait_for "$IDLE_DEADLINE" box_gone "$product" "$box" || return 1
  done
  return 1
}

# box_gone <product> <window>: the box is no longer shown.
box_gone() {
  ! xdotool search --onlyvisible --name "^Qorvane $1\$" 2>/dev/null | grep -qx "$2"
}

standalone() {
  local product=$1 path=$2 dir=$WORK/$1-standalone-$2 log=$LOGS/$1-standalone-$2.log pid window
  make_home "$dir" "$path"
  echo "-- $product standalone, $path"
  # Emptied here, not by the redirection: that happens in the child, possibly after the first look.
  : >"$log"
  run_env "$dir"
  "${RUN_ENV[@]}" "$BUILD/products/$product-StandaloneMIDI" >>"$log" 2>&1 &
  pid=$!
  STARTED+=("$pid")
  # The probe prints the window once drawn, also when the picture still changed at the deadline.
  window=$(dismiss_boxes "$product" "$pid" "$log") || true
  if [[ -z $window ]]; then
    failed_row "$product" standalone "$path" "editor not drawn within ${IDLE_DEADLINE} s (see $log)"
  else
    start_timers 1 10
    measure_state "$product" standalone "$path" shown "$pid" "$TIMERS_PID" "1+10 ms"
    if timeout "$IDLE_DEADLINE" xdotool windowunmap --sync "$window"; then
      measure_state "$product" standalone "$path" unmapped "$pid" "$TIMERS_PID" "1+10 ms"
    else
      failed_row "$product" standalone "$path" "window not unmapped within ${IDLE_DEADLINE} s"
    fi
    end_timers
  fi
  stop_process "$pid"
  forget "$pid"
}

plugin() {
  local product=$1 path=$2 dir=$WORK/$1-vst3host-$2 log=$LOGS/$1-vst3host-$2 pid window drawn=0
  make_home "$dir" "$path"
  echo "-- $product plug-in in the JUCE test host, $path"
  # The host holds each period until SIGUSR1 moves it on; the hour is only a bound.
  # Emptied here: the output of an earlier run must not be read as this one's.
  : >"$log.out"
  : >"$log.err"
  run_env "$dir"
  "${RUN_ENV[@]}" "$HOST" editor "$BUILD/products/$product.vst3" --before-seconds 3600 \
    --seconds 3600 --hidden-seconds 3600 >>"$log.out" 2>>"$log.err" &
  pid=$!
  STARTED+=("$pid")
  # First the host with the plug-in loaded and no editor yet: what the host and the plug-in's
  # own timer cost, the floor the editor's rows stand on.
  if wait_for "$IDLE_DEADLINE" said_or_ended "$pid" no-editor "$log.out" &&
    grep -qs '^no-editor' "$log.out"; then
    start_timers 10
    measure_state "$product" vst3host "$path" "no editor" "$pid" "$TIMERS_PID" "10 ms"
    end_timers
    kill -USR1 "$pid" 2>/dev/null || true
  fi
  if ! wait_for "$IDLE_DEADLINE" said_or_ended "$pid" editor-shown "$log.out" ||
    ! grep -qs '^editor-shown' "$log.out"; then
    failed_row "$product" vst3host "$path" "no editor within ${IDLE_DEADLINE} s (see $log.err)"
  else
    window=$(awk -F '\t' '$1 == "editor-shown" { print $3; exit }' "$log.out")
    "$PROBE" drawn --window "$window" --timeout "$IDLE_DEADLINE" --pid "$pid" >/dev/null \
      2>>"$log.err" ||
      drawn=$?
    # 3: drawn, but the picture still changed at the deadline.
    if ((drawn != 0 && drawn != 3)); then
      failed_row "$product" vst3host "$path" "editor not drawn within ${IDLE_DEADLINE} s (see $log.err)"
    else
      start_timers 10
      measure_state "$product" vst3host "$path" shown "$pid" "$TIMERS_PID" "10 ms"
      kill -USR1 "$pid" 2>/dev/null || true
      if wait_for "$IDLE_DEADLINE" said_or_ended "$pid" editor-hidden "$log.out" &&
        grep -qs '^editor-hidden' "$log.out"; then
        measure_state "$product" vst3host "$path" hidden "$pid" "$TIMERS_PID" "10 ms"
      else
        failed_row "$product" vst3host "$path" "editor not hidden within ${IDLE_DEADLINE} s"
      fi
      end_timers
      kill -USR1 "$pid" 2>/dev/null || true
      wait_for "$IDLE_DEADLINE" said_or_ended "$pid" done "$log.out" || true
    fi
  fi
  stop_process "$pid"
  forget "$pid"
}

# ---- The runs -------------------------------------------------------------------------------------
stage "empty timers alone"
"$PROBE" timers 1 >/dev/null &
t1=$!
STARTED+=("$t1")
"$PROBE" timers 10 >/dev/null &
t10=$!
STARTED+=("$t10")
"$PROBE" timers 1 10 >/dev/null &
tboth=$!
STARTED+=("$tboth")
sleep "$IDLE_WARMUP"
echo "   measuring $IDLE_SECONDS s"
mapfile -t alone < <(measure "$t1" "$t10" "$tboth")
for pid in "$t1" "$t10" "$tboth"; do
  stop_process "$pid"
  forget "$pid"
done

for product in Tobrace Parlune; do
  for path in opengl software; do
    stage "$product standalone, $path"
    standalone "$product" "$path"
  done
done
for product in Tobrace Parlune; do
  for path in opengl software; do
    stage "$product plug-in, $path"
    plugin "$product" "$path"
  done
done
stage ""

# ---- The table ------------------------------------------------------------------------------------
echo
echo "Idle cost, % of one core over $IDLE_SECONDS s ($(nproc) cores; load average" \
  "$(cut -d ' ' -f 1-3 /proc/loadavg)). Empty timer threads alone: 1 ms ${alone[0]}," \
  "10 ms ${alone[1]}, 1 ms + 10 ms ${alone[2]}."
echo "The timers' cost of each row is measured beside it, over the same time; the difference" \
  "is the program's cost beyond them (goal: within 1). In the JUCE host, the last column is" \
  "the part of the row's % spent in the host's own timer thread."
echo
{
  printf 'product\thost\tpath\twindow\t%% core\ttimers\tdifference\thost timer thread\n'
  for r in "${ROWS[@]}"; do printf '%s\n' "$r"; done
} | awk -F '\t' '
  { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) }
    if (NF > columns) columns = NF }
  END { for (r = 1; r <= NR; ++r) { line = ""
          for (i = 1; i <= columns; ++i) line = line sprintf("%-" width[i] "s  ", cell[r, i])
          sub(/ +$/, "", line); print line } }'
echo
echo "Logs: $LOGS"
exit 0
