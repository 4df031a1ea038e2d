#!/usr/bin/env bash
# Test programs leave nothing in the temporary folder: neither the folders of
# their tests, also where a death test's child ends without destructors, nor
# a runtime folder of Qt's. Arguments: pairs of a test program and a filter.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
while [ $# -ge 2 ]; do
  if ! TMPDIR="$work/tmp" "$1" --gtest_filter="$2" >"$work/log" 2>&1; then
    cat "$work/log"
    exit 1
  fi
  left=$(ls -A "$work/tmp")
  if [ -n "$left" ]; then
    echo "$(basename "$1") $2 left in the temporary folder:" $left
    exit 1
  fi
  shift 2
done
