#!/usr/bin/env -S bash -p
# What building the two programs costs, in CPU seconds (user + system, the
# compiler's and the linker's included) and as a multiple of compiling one
# reference file: <bits/stdc++.h>, a vector and a map, g++ -O2 -g. The
# multiple is what to compare across machines and loads.
#
#   bench/build_cost.sh [ROUNDS [PRESET]]    (default: 3 rounds, preset default)
#
# Each round, in a scratch build tree (no ccache, two jobs: -j2), it
# measures:
#   - the reference file, three times;
#   - a clean build of primer_first_run and yix (configuring apart);
#   - the rebuild after a one-file edit of yix (src/yix/sentinel.cpp) and of
#     the fixture (tests/support/hook/hook_run.cpp), each touched in turn.
# It prints the median of the rounds and their range, one line each. Run it
# on a quiet machine: CPU time grows with the load, and a virtual machine's
# varies from round to round by a tenth.
set -euo pipefail
# bash -p (the first line): the caller's BASH_ENV, SHELLOPTS, BASHOPTS, CDPATH
# and exported functions do not reach this script. Nor, but for the
# functions, the programs it starts:
export -n SHELLOPTS BASHOPTS
unset BASH_ENV ENV CDPATH GLOBIGNORE
rounds=${1:-3}
preset=${2:-default}
repo=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/build-cost.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

# Runs the command and sets $cpu to its CPU seconds and its children's, user
# plus system; stops the script when the command fails.
measure() {
  local TIMEFORMAT='%3U %3S' times
  if ! times=$({ time "$@" >"$scratch/log" 2>&1; } 2>&1); then
    cat "$scratch/log" >&2
    echo "error: '$*' failed (its output is above)" >&2
    exit 1
  fi
  cpu=$(awk '{ printf "%.2f\n", $1 + $2 }' <<<"$times")
}

edits=(src/yix/sentinel.cpp tests/support/hook/hook_run.cpp)
labels=("reference file" "clean build of primer_first_run and yix")
for edited in "${edits[@]}"; do labels+=("rebuild after editing $edited"); done
# results[K] holds the figures of line K, one per round.
results=()
build=$scratch/build
build_programs() { cmake --build "$build" -j 2 --target primer_first_run yix; }
for ((round = 1; round <= rounds; round++)); do
  echo "build_cost: round $round of $rounds" >&2
  # The reference is short, so one compile of it varies most: three a round.
  results[0]+=" $("$repo/bench/reference_compile.sh" 3 | tr '\n' ' ')"
  rm -rf "$build"
  if ! (cd "$repo" && cmake --preset "$preset" -B "$build") >"$scratch/configure.log" 2>&1; then
    cat "$scratch/configure.log" >&2
    exit 1
  fi
  measure build_programs
  results[1]+=" $cpu"
  line=2
  for edited in "${edits[@]}"; do
    touch "$repo/$edited"
    measure build_programs
    results[line]+=" $cpu"
    line=$((line + 1))
  done
done

# The figures of a line, one a line, in ascending order.
sorted() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n; }
median() { sorted "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
reference=$(median "${results[0]}")
for line in "${!labels[@]}"; do
  awk -v what="${labels[line]}" -v cpu="$(median "${results[line]}")" \
    -v low="$(sorted "${results[line]}" | head -n 1)" -v high="$(sorted "${results[line]}" | tail -n 1)" \
    -v reference="$reference" \
    'BEGIN { printf "%-56s %6.2f CPU-s (%.2f-%.2f)  %5.1f x the reference file\n", what, cpu, low, high, cpu / reference }'
done
