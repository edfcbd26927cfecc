#!/usr/bin/env bash
# Reads a Windows module's resources back with the cross toolchain's windres:
#   version_resource.sh <windres> <module> <product>   the module's version resource is exactly
#                                                      the plug-in's (1.2.0.0, "1.02", block
#                                                      040904E4 with the product's names)
#   version_resource.sh <windres> <program> none       the program carries no version resource
set -euo pipefail
windres=$1
module=$2
product=$3
[[ -f "$module" ]] || { echo "no module at $module"; exit 1; }
resources=$("$windres" -i "$module" -O rc)

if [[ "$product" == none ]]; then
  if grep -q VERSIONINFO <<<"$resources"; then
    echo "FAILED: $module carries a version resource:"
    sed -n '/VERSIONINFO/,/^END/p' <<<"$resources"
    exit 1
  fi
  echo "no version resource, as expected"
  exit 0
fi

# From the language line before the resource to its last END, blank lines left out.
found=$(awk '/^LANGUAGE/ { language = $0 } /VERSIONINFO/ { print language; on = 1 }
             on && NF { print } on && /^END/ { exit }' <<<"$resources")
expected=$(cat <<END_OF_RESOURCE
LANGUAGE 9, 1
1 VERSIONINFO
 FILEVERSION 1, 2, 0, 0
 PRODUCTVERSION 1, 2, 0, 0
 FILEFLAGSMASK 0x3f
 FILEOS 0x40004
 FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "CompanyName", "Qorvane"
      VALUE "FileDescription", "$product"
      VALUE "FileVersion", "1.02"
      VALUE "InternalName", "$product"
      VALUE "OriginalFilename", "$product.dll"
      VALUE "ProductName", "$product"
      VALUE "ProductVersion", "1.02"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
END_OF_RESOURCE
)
echo "$found"
if [[ "$found" != "$expected" ]]; then
  echo "FAILED: the version resource differs from the expected one:"
  diff <(echo "$expected") <(echo "$found") || true
  exit 1
fi
