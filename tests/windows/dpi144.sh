#!/usr/bin/env bash
# Runs tests of a Windows test program in a Wine prefix of their own whose screen has 144 DPI
# (Wine's LogPixels, which a process reads as it starts; the shared prefix of the other tests
# keeps 96):
#   dpi144.sh <wine> <prefix folder> <program> <gtest filter>
set -euo pipefail
wine=$1
export WINEPREFIX=$2
program=$3
filter=$4
rm -rf "$WINEPREFIX"
if ! wineboot -i >"$WINEPREFIX.log" 2>&1; then
  echo "Wine could not make the prefix $WINEPREFIX:"
  cat "$WINEPREFIX.log"
  exit 1
fi
# Where Wine 8 reads the DPI, and where earlier versions did.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
"$wine" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
  /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
wineserver -w
status=0
"$wine" "$program" --gtest_brief=1 "--gtest_filter=$filter" || status=$?
wineserver -k 2>/dev/null || true
exit $status
