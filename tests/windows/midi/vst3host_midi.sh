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
# The copy's own name keeps the Wine setting below to this run.
exe=vst3host-midi-$product.exe
cp "$host" "$work/$exe"
cp "$double" "$work/winmm.dll"
# Wine waits two seconds for a window manager (Xvfb has none) at every top-level window that
# closes, the plug-in's warning boxes included, unless the program's windows are unmanaged.
wineKey="HKCU\\Software\\Wine\\AppDefaults\\$exe"
"$wine" reg add "$wineKey\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 || true
status=0
"$wine" "$work/$exe" --midi "$module" "$product" "$work" || status=$?
# The settings key of the run goes with it, and so does the Wine setting.
"$wine" reg delete "HKCU\\$QORVANE_SETTINGS_KEY" /f >/dev/null 2>&1 || true
"$wine" reg delete "$wineKey" /f >/dev/null 2>&1 || true
exit $status
