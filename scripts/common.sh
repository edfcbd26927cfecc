# Shared by the scripts: where things are and how to configure a build folder.
# shellcheck shell=bash
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

# The compiler cache keys objects by paths relative to the checkout and leaves the working
# directory out, so that a fresh clone in another folder (as CI makes) reuses what the work tree's
# builds compiled. Four build configurations need more room than ccache's default 5 GB.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
# JUCE's core (compiled into the test host only) stamps the build time through __TIME__, which
# would make its one large object miss the cache every time; nothing of ours reads those macros.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros}

# stage <title>: prints the title, and the wall and CPU time (of the finished child processes:
# user and system, in seconds) the previous stage took. The CPU time says what the stage costs on
# a machine with fewer cores than this one.
QV_STAGE_START=
QV_STAGE_CPU=
QV_STAGE_NAME=
QV_SCRIPT_START=$(date +%s)
children_cpu_seconds() {
  # Fields 16 and 17 of /proc/<pid>/stat: the waited-for children's user and system clock ticks.
  local stat
  stat=$(cat /proc/$$/stat)
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo $(( (${14} + ${15}) / $(getconf CLK_TCK) ))
}
stage() {
  local now cpu
  now=$(date +%s)
  cpu=$(children_cpu_seconds)
  if [[ -n "$QV_STAGE_NAME" ]]; then
    echo "-- $QV_STAGE_NAME: $((now - QV_STAGE_START)) s, CPU $((cpu - QV_STAGE_CPU)) s"
  fi
  QV_STAGE_START=$now
  QV_STAGE_CPU=$cpu
  QV_STAGE_NAME=$1
  [[ -n "$1" ]] && echo "== $1"
  return 0
}

# configure <build dir> <cmake args...>
configure() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"
    return 1
  }
}

# wine_setup <folder>: makes Wine usable for the tests on a kernel that cannot run 32-bit
# programs (no IA-32 emulation). Debian's `wine` command starts the 32-bit loader whenever wine32
# is installed, and there that loader fails with "Exec format error", 64-bit programs included.
# Then a `wine` of our own in <folder>, first on PATH, starts the 64-bit loader; the 32-bit
# programs cannot run at all, and QV_WINE32_MISSING tells their tests why they skip.
wine_setup() {
  local bin=$1 name
  if [[ ! -x /usr/lib/wine/wine64 ]] || /usr/lib/wine/wine --version >/dev/null 2>&1; then
    return 0
  fi
  mkdir -p "$bin"
  for name in wine wine-stable wine64; do
    printf '#!/bin/sh\nexport WINELOADER=/usr/lib/wine/wine64\nexec /usr/lib/wine/wine64 "$@"\n' \
      >"$bin/$name"
    chmod +x "$bin/$name"
  done
  export PATH="$bin:$PATH"
  export QV_WINE32_MISSING="this machine's kernel cannot run 32-bit programs, so Wine cannot start the 32-bit programs"
  echo "wine: $QV_WINE32_MISSING; 64-bit programs run through Wine's 64-bit loader"
}
