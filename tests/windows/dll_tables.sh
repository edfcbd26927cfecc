#!/usr/bin/env bash
# Checks a plug-in DLL's export and import tables with the cross toolchain's objdump:
#   dll_tables.sh <objdump> <module>
# It exports exactly GetPluginFactory, InitDll and ExitDll, and imports only Windows' own
# libraries (the C and C++ runtimes, pthreads, zlib and libpng are linked in).
set -euo pipefail
objdump=$1
module=$2
[[ -f "$module" ]] || { echo "no module at $module"; exit 1; }
table=$("$objdump" -p "$module")

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort | tr '\n' ' ')
echo "exports: $exports"
status=0
if [[ "$exports" != "ExitDll GetPluginFactory InitDll " ]]; then
  echo "FAILED: the exports must be exactly ExitDll GetPluginFactory InitDll"
  status=1
fi

# Windows' own libraries (and the API sets that stand for them).
allowed='^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ole32|oleaut32|winmm|opengl32|comdlg32|comctl32|imm32|shlwapi|uxtheme|dwmapi|version|ws2_32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$table" | tr 'A-Z' 'a-z' | sort -u)
echo "imports: $(tr '\n' ' ' <<<"$imports")"
while read -r dll; do
  [[ -z "$dll" ]] && continue
  if ! [[ "$dll" =~ $allowed ]]; then
    echo "FAILED: imports $dll, which is no library of Windows' own"
    status=1
  fi
done <<<"$imports"
exit $status
