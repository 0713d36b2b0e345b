#!/bin/sh
# Runs the Linux simulator for a test program under Wine. Wine starts a Linux
# program but gives no handle to wait on or kill and no pipes, so files in DIR
# stand in: "out" gets the simulator's output, "stop" asks for a kill, and
# "stopped" says it is done. The simulator's own --seconds bounds the wait.
# usage: wine_simulator.sh DIR SIMULATOR [ARG...]
dir=$1
shift
"$@" >"$dir/out" &
pid=$!
while [ ! -e "$dir/stop" ] && kill -0 "$pid" 2>/dev/null; do
  sleep 0.02
done
kill -9 "$pid" 2>/dev/null
wait "$pid"
touch "$dir/stopped"
