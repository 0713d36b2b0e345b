#!/usr/bin/env bash
# Builds the benchmarks (preset "bench", into build-bench/) and runs them
# RUNS times (default 5, at least 5) inside a private network namespace, with
# an Xvfb display there for the start-up figure. Prints one table of
# min / median / max over the runs. Everything that sends stops by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 5 ]; then
  echo "usage: $0 [RUNS]   (RUNS: 5 or more)" >&2
  exit 64
fi
scripts/setup.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench
# shellcheck disable=SC2016 # the script runs in the inner shell
exec scripts/in-private-net.sh bash -c '
  set -euo pipefail
  # Xvfb writes its display number to the descriptor once it accepts clients.
  # -noreset: by default Xvfb resets (and recompiles its keymap) whenever its
  # last client leaves, and the next start-up child waits for that; a desktop
  # always has other clients, so the figure would time the server, not us.
  exec {ready}< <(exec Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null)
  xvfb=$!
  trap "kill $xvfb 2>/dev/null" EXIT
  read -r -t 20 display <&"$ready"
  DISPLAY=":$display" build-bench/bin/tessaro2-bench --runs "$1"
  bench/cli_find.sh build-bench/bin "$1"
  bench/segment_probe.sh build-bench/bin "$1"
  bench/site_scale.sh build-bench/bin "$1"
' bench "$runs"
