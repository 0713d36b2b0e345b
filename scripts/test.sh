#!/usr/bin/env bash
# Sets up, builds with warnings as errors (preset "debug", into build/), and
# runs every test inside a private network namespace. Arguments go to ctest
# (e.g. -L unit, -R Cycle). The exit status is ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset debug >/dev/null
cmake --build --preset debug
cd build
exec ../scripts/in-private-net.sh ctest --output-on-failure --timeout 300 --parallel "$(nproc)" "$@"
