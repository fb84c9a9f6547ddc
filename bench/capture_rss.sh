#!/usr/bin/env -S bash -p
# Peak memory of one test of primer_first_run against two hooks that flood
# it, each within a budget:
#   - a hook that reads its record and writes 1 GiB to standard output
#     (sentinel_present_no_emit): the capture keeps 16 MiB of it and drains
#     the rest, so the peak stays far below the output's size;
#   - a hook whose one line is nearly 16 MiB of nested arrays, inside the
#     capture bound (first_install_emits_primer_and_writes_sentinel, which
#     looks for the envelope in it): the envelope reader passes over a line
#     nested deeper than it reads, and the failure message that quotes the
#     output whole is not copied again on its way to the console, so the
#     test ends in an ordinary failing verdict within 64 MiB.
# Prints each peak and exits 1 when one is over its budget.
#
#   bench/capture_rss.sh [BIN_DIR]     (default: build/bin)
set -euo pipefail
# bash -p (the first line): the caller's BASH_ENV, SHELLOPTS, BASHOPTS, CDPATH
# and exported functions do not reach this script. Nor, but for the
# functions, the programs it starts:
export -n SHELLOPTS BASHOPTS
unset BASH_ENV ENV CDPATH GLOBIGNORE
bin=$(realpath "${1:-build/bin}")
[[ -x /usr/bin/time ]] || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# measure WHAT TEST BUDGET_MIB EXPECTED HOOK_BODY: runs TEST against a hook
# made of HOOK_BODY; the report must hold EXPECTED (the test fails, which is
# the point; only the memory is of interest).
measure() {
  local what=$1 test=$2 budget_mib=$3 expected=$4 body=$5
  printf '#!/bin/sh\ncat > /dev/null\n%s\n' "$body" > "$work/yix"
  chmod +x "$work/yix"
  QOR_BIN_EXE_yix=$work/yix /usr/bin/time -v "$bin/primer_first_run" --exact "$test" \
    > "$work/report" 2> "$work/time" || true
  grep -qF -- "$expected" "$work/report" ||
    { echo "$what: the report does not say '$expected':" >&2; cat "$work/report" >&2; exit 1; }
  local peak_kib elapsed
  peak_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time")
  printf 'peak RSS %d MiB (budget %d MiB), wall clock %s, for a hook writing %s\n' \
    $((peak_kib / 1024)) "$budget_mib" "$elapsed" "$what"
  (( peak_kib / 1024 < budget_mib )) || status=1
}

measure "1 GiB" sentinel_present_no_emit "${BUDGET_MIB:-256}" "wrote more than 16 MiB to stdout" \
  'head -c 1073741824 /dev/zero'
half=$(( (16 << 20) / 2 - 64 ))
measure "a 16 MiB line of nested arrays" first_install_emits_primer_and_writes_sentinel 64 \
  "test first_install_emits_primer_and_writes_sentinel ... FAILED" \
  "head -c $half /dev/zero | tr '\\0' '['; head -c $half /dev/zero | tr '\\0' ']'; echo"
exit "$status"
