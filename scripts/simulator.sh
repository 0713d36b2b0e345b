# shellcheck shell=bash
# Sourced by the scripts that run the controller simulator.
#
# start_simulator COMMAND [ARG...]: starts COMMAND (zq-dc810-sim, directly or
# through nsenter) in the background, appends its pid to sim_pids, and returns
# once the simulator printed its ready line (its port is bound); fails when
# that line does not come within 10 s. Its standard output stays open here,
# so nothing it prints later can block it.
sim_pids=()
start_simulator() {
  local out line
  exec {out}< <(exec "$@")
  sim_pids+=("$!")
  if ! read -r -t 10 line <&"$out" || [[ $line != zq-dc810-sim:* ]]; then
    echo "the simulator did not start: $*" >&2
    return 1
  fi
}
