# shellcheck shell=bash
# Sourced by the benchmark scripts: one row of the benchmark table, the
# minimum, median and maximum of the values measured.
# usage: row NAME UNIT GOAL VALUE...
row() {
  local name="$1" unit="$2" goal="$3"
  shift 3
  mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
  echo "| $name | ${sorted[0]} $unit | ${sorted[$((${#sorted[@]} / 2))]} $unit | ${sorted[-1]} $unit | $goal |"
}
