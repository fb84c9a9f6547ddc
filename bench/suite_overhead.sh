#!/usr/bin/env -S bash -p
# How much primer_first_run costs beyond the hook runs it makes: times the
# whole suite (seven tests, eight `yix hook-check` runs) against
# eight_hook_runs, a minimal C driver that makes the same eight runs in
# sequence with fresh homes (posix_spawn, pipes, poll, waitpid, no checks),
# and prints the ratio of the medians. The goal is a ratio within 1.15.
#
#   bench/suite_overhead.sh [BIN_DIR]     (default: build/bin)
#
# Run it on a quiet machine: anything else competing for the cores spoils
# the ratio.
set -euo pipefail
# bash -p (the first line): the caller's BASH_ENV, SHELLOPTS, BASHOPTS, CDPATH
# and exported functions do not reach this script. Nor, but for the
# functions, the programs it starts:
export -n SHELLOPTS BASHOPTS
unset BASH_ENV ENV CDPATH GLOBIGNORE
bin=$(realpath "${1:-build/bin}")
command -v hyperfine >/dev/null || { echo "needs hyperfine (scripts/ensure-deps hyperfine)" >&2; exit 1; }
[[ -x $bin/eight_hook_runs ]] || { echo "needs $bin/eight_hook_runs (build the target eight_hook_runs)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
unset YIX_ECHO_COMMUNE YIX_SESSION_ID YIX_HANDOFF_CHILD YIX_SKIP_RESUME

hyperfine -N --warmup 5 --runs "${RUNS:-100}" --export-csv "$work/times.csv" \
  -n suite "$bin/primer_first_run" \
  -n suite_one_thread "$bin/primer_first_run --test-threads 1" \
  -n c_driver "$bin/eight_hook_runs $bin/yix" >&2

# Medians (column 4): they shrug off the outliers of a busy machine.
awk -F, 'NR == 2 { suite = $4 } NR == 3 { one = $4 } NR == 4 { driver = $4 }
  END { printf "medians: suite %.2f ms (%.2fx), suite on one thread %.2f ms (%.2fx), C driver %.2f ms\n",
        suite * 1000, suite / driver, one * 1000, one / driver, driver * 1000 }' "$work/times.csv"
