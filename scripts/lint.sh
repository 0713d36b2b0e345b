#!/usr/bin/env bash
# Format check, shellcheck on every script, and cppcheck and clang-tidy with
# the include paths of the build's compile commands (build/, configured with
# the "debug" preset when it is not there yet). Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh lint

if [ ! -f build/compile_commands.json ]; then
  cmake --preset debug >/dev/null
fi
# The project's own include directories, as the compiler gets them (Qt's own
# come as -I to the objects of the built-in resources: not the project's).
mapfile -t includes < <(grep -o -- '-I[^ "]*' build/compile_commands.json | grep -v -- '^-I/usr/' | sort -u)

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# The fuzz targets build only with clang's fuzzer flags (scripts/fuzz.sh), so
# they have no entry in build/'s compile commands; cppcheck still reads them.
mapfile -t units < <(git ls-files 'src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' | grep -v '_win\.cpp$')

echo "== clang-format"
clang-format --dry-run --Werror "${sources[@]}"

echo "== shellcheck"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck --external-sources "${scripts[@]}"

echo "== cppcheck"
cppcheck -q --std=c++20 --enable=warning,performance,portability --inline-suppr --error-exitcode=1 \
  --suppress=missingIncludeSystem "${includes[@]}" src tools tests fuzz bench

echo "== clang-tidy (${#units[@]} files)"
# Everything clang-tidy prints goes to the log, which is then searched, so a
# file it cannot process counts as a finding too.
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet >build/clang-tidy.log 2>&1 || true
if grep -E 'warning:|error:|Error while' build/clang-tidy.log; then
  echo "clang-tidy: findings above (full log: build/clang-tidy.log)"
  exit 1
fi
echo "lint: clean"
