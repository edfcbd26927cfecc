#!/usr/bin/env bash
# Builds both Windows targets in release mode and packs what a Windows user installs into
# build/windows/Qorvane-Windows.zip: the two VST 3 bundles (64-bit) and the two standalone programs
# (32-bit), stripped of their symbols; a read-me (products/windows-readme.txt); the licence texts
# of everything the links took in (scripts/licences.py, from the links' maps) and of the fonts the
# editor embeds. Texts have CRLF line ends. The unstripped binaries stay in the build folders
# (build/win64-release, build/win32-release) for crash reports.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/deps.sh"
command -v zip >/dev/null || {
  echo "package-windows: zip is missing" >&2
  exit 1
}

BUILD=${BUILD_DIR:-$ROOT/build}
OUT=$BUILD/windows
mkdir -p "$OUT"

# The placeholder factory dumps come from the Linux build of factorydump (in run.sh's release
# folder), so no Wine runs while the package is built.
echo "package-windows: building factorydump for this machine"
configure "$BUILD/release" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_WERROR=ON
cmake --build "$BUILD/release" -j "$JOBS" --target factorydump
factorydump=-DQV_FACTORYDUMP=$BUILD/release/tools/factorydump/factorydump

echo "package-windows: building the 64-bit plug-ins"
configure "$BUILD/win64-release" --toolchain "$ROOT/cmake/toolchains/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DQV_BUILD_TESTS=OFF "$factorydump"
cmake --build "$BUILD/win64-release" -j "$JOBS" --target Tobrace_vst3 Parlune_vst3
echo "package-windows: building the 32-bit programs"
configure "$BUILD/win32-release" --toolchain "$ROOT/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DQV_BUILD_TESTS=OFF "$factorydump"
cmake --build "$BUILD/win32-release" -j "$JOBS" --target Tobrace-StandaloneMIDI Parlune-StandaloneMIDI

stage=$OUT/stage
package=$stage/Qorvane
rm -rf "$stage"
mkdir -p "$package/licences"
for product in Tobrace Parlune; do
  cp -r "$BUILD/win64-release/products/$product.vst3" "$package/"
  x86_64-w64-mingw32-strip "$package/$product.vst3/Contents/x86_64-win/$product.vst3"
  cp "$BUILD/win32-release/products/$product-StandaloneMIDI.exe" "$package/"
  i686-w64-mingw32-strip "$package/$product-StandaloneMIDI.exe"
done
# Stripped, the plug-ins still export exactly their entry points and import only Windows' own
# libraries; no binary keeps a debug section.
for product in Tobrace Parlune; do
  bash "$ROOT/tests/windows/dll_tables.sh" x86_64-w64-mingw32-objdump \
    "$package/$product.vst3/Contents/x86_64-win/$product.vst3" >"$OUT/dll_tables-$product.log" || {
    cat "$OUT/dll_tables-$product.log"
    echo "package-windows: the stripped $product plug-in's tables are wrong" >&2
    exit 1
  }
done
while IFS= read -r -d '' binary; do
  if x86_64-w64-mingw32-objdump -h "$binary" | grep -q '\.debug_'; then
    echo "package-windows: $binary keeps debug information" >&2
    exit 1
  fi
done < <(find "$package" -type f \( -name '*.vst3' -o -name '*.exe' \) -print0)

# The licences of what each target's links took in; a file the table does not list stops here.
table=$ROOT/products/windows-licences.txt
echo "package-windows: licences of the 64-bit plug-ins"
/usr/bin/python3 "$ROOT/scripts/licences.py" copy --table "$table" --build "$BUILD/win64-release" \
  --out "$package/licences" "$BUILD"/win64-release/link-maps/{Tobrace,Parlune}_vst3.map
echo "package-windows: licences of the 32-bit programs"
/usr/bin/python3 "$ROOT/scripts/licences.py" copy --table "$table" --build "$BUILD/win32-release" \
  --out "$package/licences" "$BUILD"/win32-release/link-maps/{Tobrace,Parlune}-StandaloneMIDI.map
cp "$ROOT/resources/fonts/LICENSE_FONT" "$package/licences/Montserrat-OFL.txt"
cp "$ROOT/resources/fonts/OpenSans-copyright.txt" "$package/licences/OpenSans.txt"
cp "$ROOT/resources/fonts/FontAwesome-copyright.txt" "$package/licences/FontAwesome.txt"
cp "$ROOT/products/windows-readme.txt" "$package/README.txt"
# Windows readers want CRLF line ends in the texts; a text whose last line has no line end gets
# one first, so that it does not end in a bare CR.
for text in "$package"/README.txt "$package"/licences/*.txt; do
  sed -i -e '$a\' "$text"
  sed -i 's/\r\?$/\r/' "$text"
  if ! tail -c 2 "$text" | cmp -s - <(printf '\r\n'); then
    echo "package-windows: $text does not end in CRLF" >&2
    exit 1
  fi
done

archive=$OUT/Qorvane-Windows.zip
rm -f "$archive"
(cd "$stage" && zip -qr -X "$archive" Qorvane)
echo "package-windows: $archive ($(stat -c %s "$archive") bytes)"
(cd "$stage" && find Qorvane -type f -printf '%10s  %p\n' | sort -k 2)
echo "package-windows: the unstripped binaries are in $BUILD/win64-release/products and $BUILD/win32-release/products"
