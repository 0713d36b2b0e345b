#!/usr/bin/env bash
# Sets up, builds with warnings as errors, and runs every test inside a
# private network namespace. The exit status is ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DTESSARO_WERROR=ON -DBUILD_TESTING=ON
cd build
exec ../scripts/in-private-net.sh ctest --output-on-failure --timeout 300 "$@"
