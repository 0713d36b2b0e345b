#!/usr/bin/env bash
# The technician's command: sets up, builds and starts Tessaro2 on this
# machine's display and its real network.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
scripts/build.sh
exec build/bin/Tessaro2
