#!/usr/bin/env bash
# Format check, clang-tidy over the build's compile commands, and cppcheck.
# Fails on any finding. Needs a configured build/ (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# The fuzz targets build only with clang's fuzzer flags (scripts/fuzz.sh), so
# they have no entry in build/'s compile commands; cppcheck still reads them.
mapfile -t units < <(git ls-files 'src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' | grep -v '_win\.cpp$')

echo "== clang-format"
clang-format --dry-run --Werror "${sources[@]}"

echo "== cppcheck"
cppcheck -q --std=c++20 --enable=warning,performance,portability --inline-suppr --error-exitcode=1 \
  --suppress=missingIncludeSystem -I src/addrtext -I src/net -I src/protocol -I src/ui -I tools/netguard \
  -I tools/sim src tools tests fuzz bench

echo "== clang-tidy (${#units[@]} files)"
# Everything clang-tidy prints goes to the log, which is then searched, so a
# file it cannot process counts as a finding too.
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet >build/clang-tidy.log 2>&1 || true
if grep -E 'warning:|error:|Error while' build/clang-tidy.log; then
  echo "clang-tidy: findings above (full log: build/clang-tidy.log)"
  exit 1
fi
echo "lint: clean"
