#!/usr/bin/env bash
# Peak memory of one test of primer_first_run (sentinel_present_no_emit)
# against a hook that reads its record and writes 1 GiB to standard output:
# the capture keeps 16 MiB of it and drains the rest, so the test process's
# peak resident set stays far below the output's size. Prints the peak and
# exits 1 when it is over BUDGET_MIB (default 256).
#
#   bench/capture_rss.sh [BIN_DIR]     (default: build/bin)
set -euo pipefail
bin=$(realpath "${1:-build/bin}")
budget_mib=${BUDGET_MIB:-256}
[[ -x /usr/bin/time ]] || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/yix" <<'HOOK'
#!/bin/sh
cat > /dev/null
head -c 1073741824 /dev/zero
HOOK
chmod +x "$work/yix"

# The test fails (its output was cut), which is the point; only the memory is
# of interest here.
QOR_BIN_EXE_yix=$work/yix /usr/bin/time -v "$bin/primer_first_run" --exact sentinel_present_no_emit \
  > "$work/report" 2> "$work/time" || true
grep -q "wrote more than 16 MiB to stdout" "$work/report" ||
  { echo "the test did not report the cut stream:" >&2; cat "$work/report" >&2; exit 1; }
peak_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time")
printf 'peak RSS %d MiB (budget %d MiB), wall clock %s, for a hook writing 1 GiB\n' \
  $((peak_kib / 1024)) "$budget_mib" "$elapsed"
(( peak_kib / 1024 < budget_mib ))
