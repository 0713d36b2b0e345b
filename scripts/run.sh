#!/usr/bin/env bash
# The technician's command: installs what the programs need, builds them (no
# tests), and starts Tessaro2 on this machine's display and its real network.
# Arguments go to Tessaro2 (--language ja|en).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need-display.sh
need_display run.sh "the command line works: bash scripts/build-programs.sh, then build-run/bin/tessaro2-cli find"
echo "== Installing what is missing of: the compiler, CMake, Qt 6, the fonts (apt-get)"
scripts/setup.sh run
scripts/build-programs.sh
echo "== Starting build-run/bin/Tessaro2"
exec build-run/bin/Tessaro2 "$@"
