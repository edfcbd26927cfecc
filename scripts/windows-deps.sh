#!/usr/bin/env bash
# Builds the libraries a Windows target needs from Debian's own sources, once per build folder:
#   scripts/windows-deps.sh <toolchain file> <folder> [--juce]
# unpacks cJSON, RtMidi and libpng (with --juce also libjpeg, for the JUCE test host) with
# `apt-get source` (GoogleTest from the sources Debian's googletest package installs) into
# <folder>/src, builds each as a static library for the toolchain's target and installs it into
# <folder>/prefix. <folder>/versions.txt lists what was built. A dependency that is missing or
# fails to build stops the script with its name; what was built already is kept.
set -euo pipefail

toolchain=$(realpath "$1")
folder=$(mkdir -p "$2" && cd "$2" && pwd)
juce=0
case "${3:-}" in
  "") ;;
  --juce) juce=1 ;;
  *)
    echo "windows-deps: unknown option $3" >&2
    exit 2
    ;;
esac
src=$folder/src
prefix=$folder/prefix
mkdir -p "$src" "$prefix"
jobs=${JOBS:-$(nproc)}
# The compiler cache, as the project's own builds use it.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

fail() {
  echo "windows-deps: $1" >&2
  exit 1
}

# source_folder <source package>: unpacks Debian's source of the package once; prints its folder.
source_folder() {
  local package=$1 found
  found=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | head -n 1)
  if [[ -z "$found" ]]; then
    (cd "$src" && apt-get source -qq "$package" >"$src/$package.log" 2>&1) ||
      fail "could not get Debian's source package '$package' (see $src/$package.log; scripts/deps.sh adds the deb-src entry it needs)"
    found=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | head -n 1)
    [[ -n "$found" ]] || fail "Debian's source package '$package' unpacked into no folder"
  fi
  echo "$found"
}

# build <name> <version> <source folder> <cmake options...>
# A library's export(PACKAGE) would register it in the user's ~/.cmake/packages: none is written
# or read.
build() {
  local name=$1 version=$2 source=$3
  shift 3
  # The stamp names the options too: a library whose recipe changed is built again.
  local stamp
  stamp=$prefix/.built-$name-$(printf '%s\n' "$version" "$@" | md5sum | cut -c1-12)
  [[ -f "$stamp" ]] && return 0
  echo "windows-deps: building $name $version for $(basename "$toolchain" .cmake)"
  local work=$folder/build-$name
  rm -rf "$work"
  {
    cmake -S "$source" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "${launcher[@]}" \
      -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "$@" &&
      cmake --build "$work" -j "$jobs" && cmake --install "$work"
  } >"$folder/$name.log" 2>&1 || fail "building $name $version failed (see $folder/$name.log)"
  sed -i "/^$name /d" "$folder/versions.txt" 2>/dev/null || true
  echo "$name $version" >>"$folder/versions.txt"
  touch "$stamp"
}

# patched_copy <source folder> <prefix>: a copy of the source with every patch of
# scripts/windows-patches whose name begins with <prefix> applied, made anew each time; prints
# its folder.
patches=$(cd "$(dirname "${BASH_SOURCE[0]}")/windows-patches" && pwd)
patched_copy() {
  local source=$1 prefix=$2 copy patch
  copy=$folder/patched/$(basename "$source")
  rm -rf "$copy"
  mkdir -p "$folder/patched"
  cp -a "$source" "$copy"
  for patch in "$patches/$prefix"*.patch; do
    [[ -f "$patch" ]] || continue
    patch -s -p1 -d "$copy" <"$patch" >&2 || fail "the patch $(basename "$patch") does not apply"
  done
  echo "$copy"
}

# patches_hash <prefix>: a short hash of the patches patched_copy applies.
patches_hash() {
  cat "$patches/$1"*.patch 2>/dev/null | md5sum | cut -c1-8
}

debian_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1
}

command -v apt-get >/dev/null || fail "apt-get is missing"
command -v dpkg-source >/dev/null || fail "dpkg-source is missing (install dpkg-dev)"

cjson=$(source_folder cjson)
# The static libraries must not mark their functions for export: a DLL linked with them would
# export them too (ours exports its three entry points only).
build cjson "$(debian_version cjson)" "$cjson" \
  -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=OFF -DBUILD_SHARED_AND_STATIC_LIBS=OFF \
  -DENABLE_CUSTOM_COMPILER_FLAGS=OFF -DENABLE_PUBLIC_SYMBOLS=OFF -DENABLE_HIDDEN_SYMBOLS=ON

# RtMidi with our mends of its Windows input (scripts/windows-patches, each file's head says
# why), applied to a copy of Debian's source; the version names them, so that a changed patch
# builds the library again.
rtmidi=$(patched_copy "$(source_folder rtmidi)" rtmidi-)
build rtmidi "$(debian_version rtmidi)+$(patches_hash rtmidi-)" "$rtmidi" \
  -DRTMIDI_API_WINMM=ON -DRTMIDI_API_JACK=OFF -DRTMIDI_API_ALSA=OFF -DRTMIDI_BUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS=-URTMIDI_EXPORT

libpng=$(source_folder libpng1.6)
build libpng "$(debian_version libpng1.6)" "$libpng" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON

# JUCE's image code as Debian ships it uses the system's libjpeg; only the JUCE test host needs
# it. Without the SIMD code: that needs nasm, and the host decodes no pictures that matter.
if ((juce)); then
  libjpeg=$(source_folder libjpeg-turbo)
  build libjpeg "$(debian_version libjpeg-turbo)" "$libjpeg" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  # JUCE asks for the library's internal declarations too, which Debian's package installs.
  cp "$libjpeg/jpegint.h" "$prefix/include/" || fail "libjpeg's jpegint.h is missing"
fi

[[ -f /usr/src/googletest/CMakeLists.txt ]] || fail "GoogleTest's sources are missing (install googletest)"
build googletest "$(dpkg-query -W -f='${Version}' googletest)" /usr/src/googletest \
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=OFF
