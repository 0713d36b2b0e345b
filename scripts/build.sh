#!/usr/bin/env bash
# The developer's build: everything, tests included, with warnings as errors
# (preset "debug", into build/, as scripts/test.sh builds it). Arguments go to
# the build (e.g. --target Tessaro2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset debug >/dev/null
cmake --build --preset debug "$@"
