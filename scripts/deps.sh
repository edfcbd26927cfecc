#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  zlib1g-dev libcjson-dev librtmidi-dev libconcurrentqueue-dev libstb-dev libpng-dev
  libasound2-dev libjack-jackd2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  jackd2 xvfb locales
  libx11-dev libxrandr-dev libxext-dev xdotool
  # The editor's fonts (the icon merge runs Debian's python3 with fontTools) and its OpenGL path.
  fonts-open-sans fonts-font-awesome python3-fonttools
  libgl-dev libgl1-mesa-dri
  # The checks in real hosts: JUCE's modules for the test host (and what its GUI modules compile
  # against: FreeType, a font), and Ardour.
  juce-modules-source-data libfreetype-dev libjpeg-dev fonts-dejavu-core
  ardour
  # The Windows deliverables: mingw-w64 cross compilers (posix threads), zlib built for them, Wine
  # to run their tests (wine32 needs the i386 architecture), dpkg-dev for `apt-get source` of the
  # libraries the Windows builds compile from Debian's sources.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686 libz-mingw-w64-dev wine wine64 wine32:i386 dpkg-dev
  googletest zip patch
)

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"
refresh=0

# wine32 is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "deps: adding the i386 architecture (wine32)"
  $SUDO dpkg --add-architecture i386
  refresh=1
fi

# The Windows builds unpack Debian's own sources of cJSON, RtMidi, libpng: apt needs a deb-src
# entry for Debian's main archive.
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "deps: adding a deb-src entry for Debian's main archive"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" "$codename" | $SUDO tee /etc/apt/sources.list.d/qorvane-deb-src.sources >/dev/null
  refresh=1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # jackd2 asks whether to enable realtime scheduling; answer it up front.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
  $SUDO apt-get update -qq
  refresh=0
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests check that number texts do not follow the process locale: they need a German one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "deps: generating the de_DE.UTF-8 locale"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# A deb-src entry added on a machine whose packages were all there still needs its index.
if ((refresh)); then
  $SUDO apt-get update -qq
fi
