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
hook="$bin/yix hook-check <"

hyperfine --warmup 5 --min-runs 40 --export-csv "$work/times.csv" \
  --prepare true      -n suite              "$bin/primer_first_run" \
  --prepare "$fresh"  -n first_install      "$hook $work/perchless.json" \
  --prepare "$fresh"  -n no_perch           "$hook $work/no-perch.json" \
  --prepare "$fresh"  -n verbatim           "$hook $work/verbatim.json" \
  --prepare "$fresh"  -n second_first_run   "$hook $work/twice.json" \
  --prepare "$primed" -n second_second_run  "$hook $work/twice.json" \
  --prepare "$primed" -n sentinel_present   "$hook $work/already-primed.json" \
  --prepare "$fresh"  -n echo_guard         "YIX_ECHO_COMMUNE=1 $hook $work/echo.json" \
  --prepare "$fresh"  -n subagent           "$hook $work/parent.json"

awk -F, 'NR == 2 { suite = $2 } NR > 2 { hooks += $2 }
  END { printf "\nsuite %.2f ms, eight hook runs alone %.2f ms, overhead %.1f%%\n",
        suite * 1000, hooks * 1000, (suite / hooks - 1) * 100 }' "$work/times.csv"
