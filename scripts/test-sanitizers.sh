#!/usr/bin/env bash
# The test suite under sanitizers, inside a private network namespace:
# every test with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/),
# and the endpoint, request-cycle and end-to-end tests with ThreadSanitizer
# (build-tsan/); the builds are the presets "asan" and "tsan". Any report
# fails the run; nothing is suppressed. The widget tests stay out of the ThreadSanitizer run: Qt Gui's own threads synchronize
# inside the uninstrumented Qt libraries, which ThreadSanitizer cannot see.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh sanitizers

build() { # preset [target...]
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" ${2:+--target} "${@:2}"
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: all tests"
build asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ../scripts/in-private-net.sh ctest --output-on-failure --timeout 300)

echo "== ThreadSanitizer: endpoint, request cycle, end to end"
# die_after_fork=0: the tests start the simulator and the flood sender with
# fork and exec while listener threads run; the child only execs.
build tsan endpoint_test cycle_test cli_test flood_test zq-dc810-sim tessaro2-cli udp-flood
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
  ../scripts/in-private-net.sh ctest --output-on-failure --timeout 300 -R '^(UdpEndpoint|Receiving|Cycle|Cli|Flood)\.')
