#!/usr/bin/env bash
# Installs what is missing, builds the deliverables in release mode and starts one product's
# standalone program: the rack editor (Tobrace, the default) or the keyboard editor (Parlune).
#   scripts/run.sh [tobrace|parlune]
# or PRODUCT=parlune scripts/run.sh. The programs take no arguments.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

product=${PRODUCT:-tobrace}
case "${1:-}" in
  tobrace | Tobrace | parlune | Parlune)
    product=$1
    shift
    ;;
esac
if (($# > 0)); then
  echo "run.sh: unexpected argument \"$1\": the programs take no arguments (tobrace or parlune first)" >&2
  exit 2
fi
case "$product" in
  tobrace | Tobrace) product=Tobrace ;;
  parlune | Parlune) product=Parlune ;;
  *)
    echo "unknown product \"$product\": tobrace or parlune" >&2
    exit 2
    ;;
esac

bash "$ROOT/scripts/deps.sh"

BUILD=${BUILD_DIR:-$ROOT/build/release}
mkdir -p "$BUILD"
configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"

program="$BUILD/products/$product-StandaloneMIDI"
if [[ -x "$program" ]]; then
  exec "$program"
fi
echo "Built in $BUILD (no program to start yet):"
find "$BUILD" -maxdepth 3 -type f \( -name '*.a' -o -name '*.so' -o -perm -u+x \) \
  ! -path '*/CMakeFiles/*' -printf '  %P\n' | sort
