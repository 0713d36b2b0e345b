#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer; preset "fuzz") into build-fuzz/ and runs each
# one for SECONDS (default 60) inside a private network namespace; target names
# after SECONDS pick some (default: all). New inputs go to build-fuzz/corpus/;
# the committed seeds in fuzz/corpus/ stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/setup.sh fuzz

cmake --preset fuzz >/dev/null
targets=(gate address_text simulator row_output site_plan)
if [ $# -gt 1 ]; then
  targets=("${@:2}")
fi
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== fuzz_$target for ${seconds}s"
  if ! scripts/in-private-net.sh "build-fuzz/bin/fuzz_$target" "build-fuzz/corpus/$target" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len=20000 -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$target-" \
    2>"build-fuzz/fuzz_$target.log"; then
    status=1
    tail -n 40 "build-fuzz/fuzz_$target.log"
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs' "build-fuzz/fuzz_$target.log" || true
done
exit $status
