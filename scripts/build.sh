#!/usr/bin/env bash
# Configures and builds Tessaro2 into build/ (programs in build/bin/), or
# into $BUILD_DIR with $BUILD_TYPE when given.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$dir"
