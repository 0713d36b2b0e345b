#!/usr/bin/env bash
# Runs a command in a new private network namespace: only "lo" exists, it is
# up, and the limited broadcast 255.255.255.255 is routed onto it. Broadcasts
# reach local sockets and nothing can reach the machine's real network.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 64
fi

if [ "$(id -u)" -eq 0 ]; then
  unshare_args=(-n)
else
  unshare_args=(-rn)
fi

exec unshare "${unshare_args[@]}" -- bash -c '
  set -e
  ip link set lo up
  ip route add 255.255.255.255 dev lo
  exec "$@"
' private-net "$@"
