#!/usr/bin/env bash
# `make run` builds the programs and what they need, none of the tests and
# benchmarks: its configure step runs for real in a folder of its own, its
# build step as a dry run that lists what it would build.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make -s -C "$src" -n run BUILD="$tmp/build" JOBS=1 >"$tmp/commands"
configure=$(grep -m1 '^cmake -S ' "$tmp/commands")
build=$(grep -m1 '^cmake --build ' "$tmp/commands")
(cd "$src" && eval "$configure" >"$tmp/configure.log") || { cat "$tmp/configure.log"; exit 1; }
(cd "$src" && eval "$build -- -n") >"$tmp/steps"

for program in station/Qen comparison/Zelbo; do
  grep -q "$program" "$tmp/steps" || { echo "$program is not built"; cat "$tmp/steps"; exit 1; }
done
if grep -E '(^|[ /])(tests|bench)/' "$tmp/steps"; then
  echo "make run builds tests or benchmarks (the steps above)"
  exit 1
fi
echo "$(grep -c '^\[' "$tmp/steps") build steps, none of tests or benchmarks"
