# Test services: a JACK server on the dummy driver and an X server without a screen.
# shellcheck shell=bash
QV_SERVICE_PIDS=()

# The JACK server the tests use: QV_JACK_SERVER names it (default qvtest), so that several test
# runs on one machine each have their own. JACK_DEFAULT_SERVER is not read here: it may name a
# real server of the user.
#
# The server runs in synchronous mode (-S) with a client time-out of 500 ms (-t): a client that
# is late for its cycle (a test process under a sanitizer on a loaded machine) delays the cycle
# instead of having its MIDI dropped, as the default asynchronous mode does after two periods
# (the xruns of a loaded machine are tens of milliseconds). The time-out is not longer because
# the server waits it out several times over for every client of a process that died without
# closing (a crash, a watchdog): about 15 s in all at 500 ms, during which no client opens.
# A period of 1024 frames (21 ms) keeps the cycles, and so the wake-ups of every client, few.
start_services() {
  local log=$1
  local server=${QV_JACK_SERVER:-qvtest}
  export JACK_DEFAULT_SERVER=$server
  export JACK_NO_AUDIO_RESERVATION=1
  export JACK_NO_START_SERVER=1
  # libjack keeps a metadata database in /dev/shm/jack_db-<uid> for every server and client of
  # the user. Clients that crashed can leave it unable to open ("Cannot open DB environment"),
  # and then every client leaks what the leak checker reports. With no other JACK server of this
  # user running, start from a fresh one.
  if ! pgrep -u "$(id -u)" -x 'jackd|jackdbus' >/dev/null; then
    rm -rf "/dev/shm/jack_db-$(id -u)"
  fi
  jackd -S -t 500 -n "$server" -d dummy -r 48000 -p 1024 >"$log/jackd.log" 2>&1 &
  local jackd_pid=$!
  QV_SERVICE_PIDS+=("$jackd_pid")

  local display=:97
  while [[ -e /tmp/.X11-unix/X${display#:} || -e /tmp/.X${display#:}-lock ]]; do
    display=":$(( ${display#:} + 1 ))"
  done
  # -noreset: without it the server resets when its last client leaves, and a test that opens the
  # display at that moment is refused.
  Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp -noreset >"$log/xvfb.log" 2>&1 &
  QV_SERVICE_PIDS+=($!)
  export DISPLAY=$display

  local i
  for i in $(seq 1 100); do
    # The server answering must be ours: another one of the same name makes ours give up.
    if ! kill -0 "$jackd_pid" 2>/dev/null; then
      echo "services: the JACK server $server did not start (is one of that name running?);" \
        "see $log/jackd.log" >&2
      return 1
    fi
    if jack_lsp -s "$server" >/dev/null 2>&1 && [[ -e /tmp/.X11-unix/X${display#:} ]]; then
      return 0
    fi
    sleep 0.1
  done
  echo "services: did not come up; see $log" >&2
  return 1
}

# How many xruns (cycles that ended late) the JACK server logged so far.
jack_xruns() {
  grep -c 'XRun' "$1/jackd.log" 2>/dev/null || true
}

stop_services() {
  local pid
  for pid in "${QV_SERVICE_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${QV_SERVICE_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  QV_SERVICE_PIDS=()
}
