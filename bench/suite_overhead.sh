#!/usr/bin/env bash
# How much primer_first_run costs beyond the hook runs it makes: times the
# whole suite and each of its eight `yix hook-check` runs made alone (same
# records, a fresh home each time, a primed one where the test primes it), and
# prints the suite's overhead over the sum of the eight.
#
#   bench/suite_overhead.sh [BIN_DIR]     (default: build/bin)
set -euo pipefail
bin=$(realpath "${1:-build/bin}")
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
export QOR_HOME=$home CLAUDE_PLUGIN_ROOT=$home HOME=$home USERPROFILE=$home
export QOR_OVERRIDE_PKG_VERSION=9.9.9 QOR_TRAMPOLINE_GUARD=1
unset YIX_ECHO_COMMUNE YIX_SESSION_ID YIX_HANDOFF_CHILD YIX_SKIP_RESUME

record() { printf '%s' "$2" > "$work/$1.json"; }
record perchless '{"session_id":"sess-perchless"}'
record no-perch '{"session_id":"sess-no-perch"}'
record verbatim '{"session_id":"sess-verbatim"}'
record twice '{"session_id":"sess-twice"}'
record already-primed '{"session_id":"sess-already-primed"}'
record echo '{"session_id":"sess-echo"}'
record parent '{"session_id":"sess-parent","agent_id":"sub-1"}'

fresh="rm -rf $home && mkdir $home"
primed="$fresh && printf '{\"version\":\"9.9.9\"}' > $home/last-seen-version.json"
# hyperfine 1.15 cannot feed standard input, so each hook run goes through
# `sh -c 'exec ... <record'`; the same shell around /bin/true measures what
# the shell adds, which is taken off again below. No shell calibration (-N).
hook() { printf "sh -c '%s exec $bin/yix hook-check <$work/%s.json'" "${2:-}" "$1"; }

hyperfine -N --warmup 5 --runs "${RUNS:-200}" --export-csv "$work/times.csv" \
  --prepare true      -n suite              "$bin/primer_first_run" \
  --prepare true      -n true               "/bin/true" \
  --prepare true      -n shell_true         "sh -c 'exec /bin/true <$work/echo.json'" \
  --prepare "$fresh"  -n first_install      "$(hook perchless)" \
  --prepare "$fresh"  -n no_perch           "$(hook no-perch)" \
  --prepare "$fresh"  -n verbatim           "$(hook verbatim)" \
  --prepare "$fresh"  -n second_first_run   "$(hook twice)" \
  --prepare "$primed" -n second_second_run  "$(hook twice)" \
  --prepare "$primed" -n sentinel_present   "$(hook already-primed)" \
  --prepare "$fresh"  -n echo_guard         "$(hook echo YIX_ECHO_COMMUNE=1)" \
  --prepare "$fresh"  -n subagent           "$(hook parent)"

# Medians (column 4): they shrug off the outliers of a busy machine.
awk -F, 'NR == 2 { suite = $4 } NR == 3 { bare = $4 } NR == 4 { shell = $4 }
  NR > 4 { hooks += $4 - shell + bare; runs++ }
  END { printf "\nmedians: suite %.2f ms, %d hook runs alone %.2f ms, overhead %.1f%%\n",
        suite * 1000, runs, hooks * 1000, (suite / hooks - 1) * 100 }' "$work/times.csv"
