#!/usr/bin/env bash
# Installs what is missing, builds the deliverables in release mode and starts the main program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/deps.sh"

BUILD=${BUILD_DIR:-$ROOT/build/release}
mkdir -p "$BUILD"
configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"

program="$BUILD/products/Tobrace-StandaloneMIDI"
if [[ -x "$program" ]]; then
  exec "$program" "$@"
fi
echo "Built in $BUILD (no program to start yet):"
find "$BUILD" -maxdepth 3 -type f \( -name '*.a' -o -name '*.so' -o -perm -u+x \) \
  ! -path '*/CMakeFiles/*' -printf '  %P\n' | sort
