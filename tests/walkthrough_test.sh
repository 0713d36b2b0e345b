#!/usr/bin/env bash
# Runs the commands of docs/cli.md's session, in order, in the session that
# scripts/cli-session.sh opens, and compares what each prints (standard output
# and error together) and its exit status with the page, so that the page
# cannot drift from the programs. CR at line ends and blank lines are not
# compared: the page shows CSV rows without their CR.
#
#   walkthrough_test.sh PROGRAMS_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" != --inside ]; then
  exec "$repo/scripts/cli-session.sh" --programs "$1" bash "$repo/tests/walkthrough_test.sh" --inside \
    "$repo/docs/cli.md"
fi

commands=() expected=()
in_block=false continuing=false
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%$'\r'}
  if [[ $line == '```console' ]]; then
    in_block=true
  elif [[ $line == '```' ]]; then
    in_block=false continuing=false
  elif ! $in_block || [ -z "$line" ]; then
    continuing=false
  elif [[ $line == '$ '* ]]; then
    commands+=("${line#'$ '}") expected+=("")
    continuing=true
  elif $continuing && [[ $line == '> '* ]]; then
    commands[-1]+=$'\n'"${line#'> '}"
  else
    continuing=false
    expected[-1]+="$line"$'\n'
  fi
done <"$2"

if [ ${#commands[@]} -lt 10 ]; then
  echo "walkthrough: only ${#commands[@]} commands found in $2" >&2
  exit 1
fi
failed=0
for i in "${!commands[@]}"; do
  status=0
  output=$(bash -c "${commands[i]}" 2>&1) || status=$?
  [ "$status" -eq 0 ] || output+=$'\n'"(exit $status)"
  actual=$(printf '%s\n' "${output//$'\r'/}" | sed '/^$/d')
  wanted=$(printf '%s' "${expected[i]}" | sed '/^$/d')
  if [ "$actual" != "$wanted" ]; then
    echo "walkthrough: \$ ${commands[i]}" >&2
    diff -u <(printf '%s\n' "$wanted") <(printf '%s\n' "$actual") | tail -n +3 >&2 || true
    failed=1
  fi
done
if [ "$failed" -eq 0 ]; then
  echo "walkthrough: ${#commands[@]} commands as the page shows them"
fi
exit "$failed"
