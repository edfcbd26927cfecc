# Test services: a JACK server on the dummy driver and an X server without a screen.
# shellcheck shell=bash
QV_SERVICE_PIDS=()

start_services() {
  local log=$1
  export JACK_DEFAULT_SERVER=qvtest
  export JACK_NO_AUDIO_RESERVATION=1
  export JACK_NO_START_SERVER=1
  jackd -n qvtest -d dummy -r 48000 -p 256 >"$log/jackd.log" 2>&1 &
  QV_SERVICE_PIDS+=($!)

  local display=:97
  while [[ -e /tmp/.X11-unix/X${display#:} || -e /tmp/.X${display#:}-lock ]]; do
    display=":$(( ${display#:} + 1 ))"
  done
  Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >"$log/xvfb.log" 2>&1 &
  QV_SERVICE_PIDS+=($!)
  export DISPLAY=$display

  local i
  for i in $(seq 1 100); do
    if jack_lsp -s qvtest >/dev/null 2>&1 && [[ -e /tmp/.X11-unix/X${display#:} ]]; then
      return 0
    fi
    sleep 0.1
  done
  echo "services: did not come up; see $log" >&2
  return 1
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
