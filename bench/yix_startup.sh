#!/usr/bin/env -S bash -p
# Start-up cost of `yix hook-check`, which the agent pays before every tool
# use, measured against /bin/true with hyperfine:
#   silent   - the sentinel already records the running version (the common case)
#   emitting - a fresh home each run, so the primer is claimed and printed
#
# hyperfine 1.15 has no --input and gives a program /dev/null as standard
# input, so the record reaches yix through `sh -c 'exec ... <record'`. To keep
# the shell out of the figures, /bin/true goes through the same shell, and
#   yix alone = (sh + yix) - (sh + true) + (true alone, run without a shell).
# Medians are used for the ratios: they shrug off the outliers of a busy
# machine. No shell calibration (-N everywhere).
#
# Usage: bench/yix_startup.sh path/to/yix [extra hyperfine options...]
#        RUNS=N sets the runs per command (default 1000).
set -euo pipefail
# bash -p (the first line): the caller's BASH_ENV, SHELLOPTS, BASHOPTS, CDPATH
# and exported functions do not reach this script. Nor, but for the
# functions, the programs it starts:
export -n SHELLOPTS BASHOPTS
unset BASH_ENV ENV CDPATH GLOBIGNORE

yix=${1:?usage: $0 path/to/yix [hyperfine options...]}
shift
[[ -x $yix ]] || { echo "$0: not an executable: $yix" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "$0: hyperfine is not installed" >&2; exit 1; }
yix=$(realpath "$yix")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
record=$work/record.json
printf '{"session_id":"bench"}' >"$record"
silent_home=$work/silent
mkdir "$silent_home"
printf '{"version":"9.9.9"}' >"$silent_home/last-seen-version.json"
fresh_home=$work/fresh

export QOR_OVERRIDE_PKG_VERSION=9.9.9
unset YIX_ECHO_COMMUNE
common=(-N --warmup 100 --runs "${RUNS:-1000}" --style basic "$@")

# One scenario: prints the hyperfine report on stderr and one summary line.
measure() {
  local name=$1 home=$2; shift 2
  local json=$work/$name.json
  echo "== $name (QOR_HOME=$home)" >&2
  QOR_HOME=$home hyperfine "${common[@]}" "$@" --export-json "$json" \
    -n "true" "/bin/true" \
    -n "sh+true" "sh -c 'exec /bin/true <$record'" \
    -n "sh+yix" "sh -c 'exec $yix hook-check <$record'" >&2
  python3 - "$json" "$name" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
def stat(key):
    return {c: r[c][key] * 1e3 for c in r}
for key in ("median", "mean"):
    s = stat(key)
    alone = s["sh+yix"] - s["sh+true"] + s["true"]
    print(f'{sys.argv[2]:8} {key:6}: /bin/true {s["true"]:.3f} ms | yix hook-check {alone:.3f} ms '
          f'=> ratio {alone / s["true"]:.2f}x   '
          f'(through sh: {s["sh+yix"]:.3f} vs {s["sh+true"]:.3f} ms, {s["sh+yix"] / s["sh+true"]:.2f}x)')
PY
}

# Sanity: the silent scenario must be silent and the emitting one must emit.
out=$(QOR_HOME=$silent_home "$yix" hook-check <"$record")
[[ -z $out ]] || { echo "$0: expected silence with the sentinel in place, got: $out" >&2; exit 1; }
out=$(QOR_HOME=$fresh_home "$yix" hook-check <"$record")
[[ $out == *'<qor-primer>'* ]] || { echo "$0: expected the primer in a fresh home, got: $out" >&2; exit 1; }

summary=$(
  measure silent "$silent_home"
  # The same --prepare runs before every command, so it shapes all three alike.
  measure emitting "$fresh_home" --prepare "rm -rf $fresh_home"
)
echo
echo "$summary"
