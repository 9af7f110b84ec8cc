#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions of each benchmarked operation under callgrind:
# exact and repeatable, so a regression shows even on a noisy machine.
#
#   count-instructions.sh path/to/snag_bench_count [REPETITIONS]
#
# Each operation runs REPETITIONS times (default 1000) in a process of its
# own; only the instructions inside snag_count_measure are collected. The
# figure per call has the cost of the empty operation "nothing" (the loop and
# the call) taken off. Exits 1 when an operation exceeds its limit.
set -euo pipefail

counter=${1:?usage: $0 path/to/snag_bench_count [REPETITIONS]}
repetitions=${2:-1000}
command -v valgrind >/dev/null || {
  echo "valgrind is not installed" >&2
  exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions collected for one operation, all repetitions together.
collected() {
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect=snag_count_measure \
    --callgrind-out-file="$work/out" "$counter" "$1" "$repetitions" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    return 1
  }
  awk '$1 == "totals:" || $1 == "summary:" { print $2; exit }' "$work/out"
}

overhead=$(collected nothing)
failed=0
printf '%-34s %14s %8s  %s\n' operation "instructions" goal held
while read -r name limit; do
  [[ $name == nothing ]] && continue
  total=$(collected "$name")
  per_call=$(((total - overhead + repetitions / 2) / repetitions))
  goal="" held=""
  if ((limit > 0)); then
    goal="< $limit"
    if ((per_call < limit)); then held=yes; else held=NO failed=1; fi
  fi
  printf '%-34s %14d %8s  %s\n' "$name" "$per_call" "$goal" "$held"
done < <("$counter" --list)
exit "$failed"
