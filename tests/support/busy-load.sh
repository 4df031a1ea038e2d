#!/usr/bin/env bash
# Keeps a machine busy for checking that the tests hold on a loaded one:
# N processes that spin on a core each (default: three per core), ended by
# themselves after SECONDS (default 600), or at once with this script.
#
#   tests/support/busy-load.sh [N] [SECONDS]
set -euo pipefail
count=${1:-$((3 * $(nproc)))}
seconds=${2:-600}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT INT TERM
for ((i = 0; i < count; ++i)); do
  timeout "$seconds" sh -c 'while :; do :; done' &
  pids+=($!)
done
wait
