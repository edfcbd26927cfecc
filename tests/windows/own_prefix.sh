#!/usr/bin/env bash
# Runs tests of a Windows test program in a Wine prefix of their own, for tests that act on the
# whole Wine session (its end ends every program with a window in the prefix, which would end the
# other tests that run beside them in the shared prefix):
#   own_prefix.sh <wine> <prefix folder> <program> <gtest filter>
# The tests find QV_OWN_WINEPREFIX set. Where Wine starts no 32-bit program (QV_WINE32_MISSING)
# and the tests are not pointed at the 64-bit programs (QV_PROGRAMS_DIR), they skip (status 77)
# before a prefix is made.
set -euo pipefail
wine=$1
export WINEPREFIX=$2
program=$3
filter=$4
if [[ -z ${QV_PROGRAMS_DIR:-} && -n ${QV_WINE32_MISSING:-} ]]; then
  echo "skipped: $QV_WINE32_MISSING"
  exit 77
fi
rm -rf "$WINEPREFIX"
if ! wineboot -i >"$WINEPREFIX.log" 2>&1; then
  echo "Wine could not make the prefix $WINEPREFIX:"
  cat "$WINEPREFIX.log"
  exit 1
fi
wineserver -w
export QV_OWN_WINEPREFIX=1
status=0
"$wine" "$program" --gtest_brief=1 "--gtest_filter=$filter" || status=$?
wineserver -k 2>/dev/null || true
exit $status
