#!/usr/bin/env bash
# xrun-bench.sh: the xruns a minute of a JACK server on the dummy driver (64 frames at 48 kHz,
# asynchronous mode) while Ardour 7 (its headless Lua tool, on the JACK backend) runs a session of
# Tobrace plug-ins, in three set-ups:
#   none     the session's tracks without plug-ins;
#   host     the plug-ins with Sysex In and Out on HOST (the default);
#   device   the plug-ins with Sysex In on a device port (a stand-in client's MIDI output).
# A client of the script's own counts the server's xruns (its xrun callback, as Ardour's own
# count does) and stands in for the device. It measures and does not judge: the figures depend on
# how busy the machine is, so compare set-ups measured close together.
#
# Usage: scripts/xrun-bench.sh [set-up...]          (default: none host device)
# Settings (environment): BUNDLE (default build/hosts/products/Tobrace.vst3), INSTANCES (8),
# RUNS (one-minute runs a set-up, 3), RUN_SECONDS (60), PERIOD (64 frames), SETTLE_SECONDS (10).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUNDLE=$(realpath "${BUNDLE:-$ROOT/build/hosts/products/Tobrace.vst3}")
INSTANCES=${INSTANCES:-8}
RUNS=${RUNS:-3}
RUN_SECONDS=${RUN_SECONDS:-60}
PERIOD=${PERIOD:-64}
SETTLE_SECONDS=${SETTLE_SECONDS:-10}
SETUPS=("$@")
[[ ${#SETUPS[@]} -gt 0 ]] || SETUPS=(none host device)
[[ -f $BUNDLE/Contents/x86_64-linux/Tobrace.so ]] || { echo "no bundle at $BUNDLE" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qvxrun-XXXXXX")
PIDS=()
stop_all() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  PIDS=()
}
trap 'stop_all; rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM

# The counter and device stand-in: client "qvdevice" with MIDI ports "in" and "out"; prints the
# xruns counted so far once a second.
cat >"$WORK/counter.c" <<'EOF'
#include <jack/jack.h>
#include <jack/midiport.h>
#include <stdio.h>
#include <unistd.h>
static jack_port_t* out;
static volatile int xruns;
static int onXrun(void* arg) { (void)arg; __atomic_add_fetch(&xruns, 1, __ATOMIC_RELAXED); return 0; }
static int process(jack_nframes_t frames, void* arg) {
    (void)arg;
    jack_midi_clear_buffer(jack_port_get_buffer(out, frames));
    return 0;
}
// The server's clients called name or name-NN (it numbers a name that is taken).
static int clientsNamed(jack_client_t* client, const char* name) {
    int count = 0;
    for (int n = 0; n < 100; ++n) {
        char full[256];
        if (n == 0) snprintf(full, sizeof full, "%s", name);
        else snprintf(full, sizeof full, "%s-%02d", name, n);
        char* uuid = jack_get_uuid_for_client_name(client, full);
        if (uuid) { ++count; jack_free(uuid); }
    }
    return count;
}
int main(int argc, char** argv) {
    jack_client_t* client = jack_client_open(argc > 1 ? "qvcount" : "qvdevice", JackNoStartServer, NULL);
    if (!client) { fprintf(stderr, "no JACK server\n"); return 1; }
    if (argc > 1) {  // "clients": the plug-ins' port clients, then ends
        printf("%d input and %d output clients\n", clientsNamed(client, "RtMidi Input Client"),
               clientsNamed(client, "RtMidi Output Client"));
        jack_client_close(client);
        return 0;
    }
    out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_xrun_callback(client, onXrun, NULL);
    jack_set_process_callback(client, process, NULL);
    if (jack_activate(client) != 0) return 1;
    for (;;) {
        printf("%d\n", __atomic_load_n(&xruns, __ATOMIC_RELAXED));
        fflush(stdout);
        sleep(1);
    }
}
EOF
cc -O2 -o "$WORK/counter" "$WORK/counter.c" -ljack

# The session: INSTANCES tracks, each with the plug-in unless "none"; then it runs until ended.
cat >"$WORK/session.lua" <<'EOF'
local folder, count, with_plugins = arg[1], tonumber(arg[2]), arg[3] == "1"
if AudioEngine:set_backend("JACK", "", "") == nil then print("error: no JACK backend") os.exit(1) end
if AudioEngine:start(false) ~= 0 then print("error: the engine did not start") os.exit(1) end
if create_session(folder, "xruns", 48000) == nil then print("error: no session") os.exit(1) end
for i = 1, count do
	local tracks = Session:new_audio_track(2, 2, nil, 1, "Plug" .. i,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if with_plugins then
		local p = ARDOUR.LuaAPI.new_plugin(Session, "Tobrace", ARDOUR.PluginType.VST3, "")
		if p:isnil() then print("error: the plug-in did not instantiate") os.exit(1) end
		tracks:front():add_processor_by_index(p, 0, nil, true)
	end
end
print("ready")
io.stdout:flush()
while true do ARDOUR.LuaAPI.usleep(1000000) end
EOF

# A private home with the bundle in ~/.vst3, scanned into Ardour's cache.
home=$WORK/home
mkdir -p "$home/.vst3" "$home/.config" "$home/.cache" "$home/.local/share"
ln -s "$BUNDLE" "$home/.vst3/Tobrace.vst3"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
export XDG_DATA_HOME=$home/.local/share QORVANE_MIDI_API=jack
export JACK_DEFAULT_SERVER=qvxrun$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f \
  "$home/.vst3/Tobrace.vst3" >"$WORK/scan.log" 2>&1 || { cat "$WORK/scan.log"; exit 1; }

# wait_for <file> <pattern> <seconds>
wait_for() {
  local i
  for ((i = 0; i < $3 * 10; ++i)); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

for setup in "${SETUPS[@]}"; do
  case $setup in none | host | device) ;; *) echo "unknown set-up $setup" >&2; exit 2 ;; esac
  rm -rf "$XDG_CONFIG_HOME/qorvane-settings" "$WORK/session" "$WORK"/*.out
  jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$PERIOD" >"$WORK/jackd.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
  "$WORK/counter" >"$WORK/counter.out" 2>&1 &
  PIDS+=($!)
  wait_for "$WORK/counter.out" '^[0-9]' 10 || { echo "the counter did not start" >&2; exit 1; }
  if [[ $setup == device ]]; then
    # The product's settings store, as the plug-in writes it, with the device's output.
    settings=$XDG_CONFIG_HOME/qorvane-settings/software/qorvane/tobrace
    mkdir -p "$settings"
    printf '{"globals":"{\\"Sysex In\\":\\"qvdevice:out\\"}"}\n' >"$settings/values.json"
  fi
  ardour7-lua -- "$WORK/session.lua" "$WORK/session" "$INSTANCES" \
    "$([[ $setup == none ]] && echo 0 || echo 1)" >"$WORK/ardour.out" 2>&1 &
  PIDS+=($!)
  wait_for "$WORK/ardour.out" '^ready' 300 || { tail "$WORK/ardour.out" >&2; exit 1; }
  sleep "$SETTLE_SECONDS"
  if [[ $setup == device ]]; then
    echo "$setup: the plug-ins' ports on the device: $(jack_lsp | grep -c ':qvdevice:out$' || true)"
  fi
  echo "$setup: the plug-ins' port clients: $("$WORK/counter" clients)"
  for ((run = 1; run <= RUNS; ++run)); do
    first=$(tail -n 1 "$WORK/counter.out")
    sleep "$RUN_SECONDS"
    last=$(tail -n 1 "$WORK/counter.out")
    echo "$setup: run $run: $(((last - first) * 60 / RUN_SECONDS)) xruns a minute"
  done
  stop_all
done
