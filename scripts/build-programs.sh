#!/usr/bin/env bash
# Builds the window, the command line and the simulator, and no test, into
# build-run/ (preset "run"), saying what each stage does. For run.sh and
# demo.sh, which have set up their own packages.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== Configuring the build in build-run/ (CMake finds the compiler and Qt)"
cmake --preset run >/dev/null
echo "== Building Tessaro2, tessaro2-cli and the simulator (a few minutes the first time)"
cmake --build --preset run
