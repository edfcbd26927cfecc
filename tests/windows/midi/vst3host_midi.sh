#!/bin/bash
# The Windows test host's MIDI walk of one plug-in DLL: the host runs from a folder of its own
# beside a copy of the test double of winmm.dll, which Wine then loads for the plug-in.
#   vst3host_midi.sh <wine> <vst3host-win.exe> <double winmm.dll> <module> <product> <work folder>
set -euo pipefail
wine=$1 host=$2 double=$3 module=$4 product=$5 work=$6
if [[ ! -f "$double" ]]; then
  echo "the test double $double is missing"
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
cp "$host" "$work/vst3host-win.exe"
cp "$double" "$work/winmm.dll"
status=0
"$wine" "$work/vst3host-win.exe" --midi "$module" "$product" "$work" || status=$?
# The settings key of the run goes with it.
"$wine" reg delete "HKCU\\$QORVANE_SETTINGS_KEY" /f >/dev/null 2>&1 || true
exit $status
