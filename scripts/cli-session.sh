#!/usr/bin/env bash
# Opens a shell for trying tessaro2-cli: in a private network where six
# simulated controllers of a hall answer (late, 1.1 s after a search, as
# in docs/cli.md), with tessaro2-cli on the PATH and an empty scratch folder
# as the working directory. The simulator runs until the shell ends. Nothing
# reaches the real network.
#
#   scripts/cli-session.sh [--programs DIR] [COMMAND [ARG...]]
#
# --programs DIR  where tessaro2-cli and zq-dc810-sim are (default: build
#                 them into build-run/ first)
# COMMAND         run it there instead of a shell, and exit with its status;
#                 the scratch folder goes with it
set -euo pipefail
cd "$(dirname "$0")/.."
programs=
if [ "${1:-}" = --programs ]; then
  programs=$(realpath -- "${2:?--programs takes a folder}")
  shift 2
fi
if [ -z "$programs" ]; then
  echo "== Installing what is missing of: the compiler, CMake, Qt 6, the fonts, iproute2 (apt-get)"
  scripts/setup.sh demo
  scripts/build-programs.sh
  programs=$PWD/build-run/bin
fi
scratch=$(mktemp -d -t tessaro2-session.XXXXXX)
[ $# -gt 0 ] || echo "== A shell in a private network with six simulated controllers; files go to $scratch. exit ends it."

# shellcheck disable=SC2016 # the script runs in the inner shell
exec scripts/in-private-net.sh bash -c '
  set -euo pipefail
  source scripts/simulator.sh
  trap "kill \${sim_pids[*]} 2>/dev/null" EXIT INT TERM
  programs=$1 scratch=$2
  shift 2
  # Bounded like every sender: an hour at most, or until the shell ends.
  start_simulator "$programs/zq-dc810-sim" --count 6 --dhcp-every 6 --ip-base 192.168.0.100 \
    --pjlink-base 192.168.0.104 --delay-ms 1100 --seconds 3600
  export PATH="$programs:$PATH"
  cd "$scratch"
  if [ $# -gt 0 ]; then
    status=0
    "$@" || status=$?
    rm -rf "$scratch"
    exit "$status"
  fi
  PS1="\$ " bash --norc -i
  echo "== The files of the session stay in $scratch"
' cli-session "$programs" "$scratch" "$@"
