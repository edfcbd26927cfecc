#!/usr/bin/env bash
# Builds both Windows targets in release mode and packs what a Windows user installs into
# build/windows/Qorvane-Windows.zip: the two VST 3 bundles (64-bit), the two standalone programs
# (32-bit) and the licence texts of the fonts the editor embeds.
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

echo "package-windows: building the 64-bit plug-ins"
configure "$BUILD/win64-release" --toolchain "$ROOT/cmake/toolchains/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DQV_BUILD_TESTS=OFF
cmake --build "$BUILD/win64-release" -j "$JOBS" --target Tobrace_vst3 Parlune_vst3
echo "package-windows: building the 32-bit programs"
configure "$BUILD/win32-release" --toolchain "$ROOT/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DQV_BUILD_TESTS=OFF
cmake --build "$BUILD/win32-release" -j "$JOBS" --target Tobrace-StandaloneMIDI Parlune-StandaloneMIDI

stage=$OUT/stage
rm -rf "$stage"
mkdir -p "$stage/Qorvane/licences"
for product in Tobrace Parlune; do
  cp -r "$BUILD/win64-release/products/$product.vst3" "$stage/Qorvane/"
  cp "$BUILD/win32-release/products/$product-StandaloneMIDI.exe" "$stage/Qorvane/"
done
cp "$ROOT/resources/fonts/LICENSE_FONT" "$stage/Qorvane/licences/Montserrat-OFL.txt"
cp "$ROOT/resources/fonts/OpenSans-copyright.txt" "$stage/Qorvane/licences/OpenSans.txt"
cp "$ROOT/resources/fonts/FontAwesome-copyright.txt" "$stage/Qorvane/licences/FontAwesome.txt"
# Windows readers want CRLF line ends in the texts.
for text in "$stage"/Qorvane/licences/*.txt; do
  sed -i 's/\r\?$/\r/' "$text"
done

archive=$OUT/Qorvane-Windows.zip
rm -f "$archive"
(cd "$stage" && zip -qr -X "$archive" Qorvane)
echo "package-windows: $archive"
(cd "$stage" && find Qorvane -type f | sort)
