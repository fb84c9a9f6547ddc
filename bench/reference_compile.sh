#!/usr/bin/env -S bash -p
# The machine's speed today, as the CPU seconds (user + system) of compiling
# one reference file: <bits/stdc++.h>, a vector and a map, g++ -O2 -g. Build
# and test times are judged as multiples of it, which holds across machines
# and days where seconds do not.
#
#   bench/reference_compile.sh [COUNT]    (default: 3)
#
# Compiles it COUNT times and prints each compile's CPU seconds, one a line.
set -euo pipefail
# bash -p (the first line): the caller's BASH_ENV, SHELLOPTS, BASHOPTS, CDPATH
# and exported functions do not reach this script. Nor, but for the
# functions, the programs it starts:
export -n SHELLOPTS BASHOPTS
unset BASH_ENV ENV CDPATH GLOBIGNORE
count=${1:-3}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/reference-compile.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export CCACHE_DISABLE=1

cat >"$scratch/reference.cpp" <<'SOURCE'
#include <bits/stdc++.h>
int main() {
  std::vector<int> numbers{3, 1, 2};
  std::map<int, int> squares;
  for (const int n : numbers) squares[n] = n * n;
  return squares.size() == 3 ? 0 : 1;
}
SOURCE

for ((i = 0; i < count; i++)); do
  TIMEFORMAT='%3U %3S'
  if ! times=$({ time g++ -std=c++20 -O2 -g -c "$scratch/reference.cpp" -o "$scratch/reference.o" \
    >"$scratch/log" 2>&1; } 2>&1); then
    cat "$scratch/log" >&2
    echo "error: compiling the reference file failed (g++'s output is above)" >&2
    exit 1
  fi
  awk '{ printf "%.2f\n", $1 + $2 }' <<<"$times"
done
