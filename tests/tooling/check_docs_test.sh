#!/usr/bin/env -S bash -p
# scripts/check-docs against a small documentation tree: the tree as written
# passes, also under a caller's CDPATH, SHELLOPTS=noclobber and BASH_ENV; each
# fault planted in it (a link to no file, an anchor to no heading, a marked
# block that fails or is no valid bash, a quoted file or a listed output that
# drifted, a marker before no block, a workflow without what a workflow
# needs, YAML that does not parse) fails it with exit status 1 and a message
# that names the place.
#   check_docs_test.sh SCRIPT
set -euo pipefail
# bash -p (the first line): the caller's BASH_ENV, SHELLOPTS, BASHOPTS, CDPATH
# and exported functions do not reach this script. Nor, but for the
# functions, the programs it starts:
export -n SHELLOPTS BASHOPTS
unset BASH_ENV ENV CDPATH GLOBIGNORE
script=$(realpath -- "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-docs-test.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
tree=$scratch/tree

# Writes the tree afresh: every check of the script has something to hold.
make_tree() {
  rm -rf -- "$tree"
  mkdir -p -- "$tree/docs/examples"
  cat >"$tree/README.md" <<'EOF'
# Example

See [the guide](docs/guide.md#second-part), [the top](#example) and [a folder](docs/).

<!-- check-docs: run -->
```sh
echo one >written.txt
echo two >written.txt
cd docs && test -f guide.md
```

<!-- check-docs: run status=3 -->
```sh
exit 3
```

<!-- check-docs: syntax -->
```sh
./test --never-run
```

Code is not a link: `[x](nowhere.md)`, nor is a web page: [site](https://example.org/a.md).

``` `inline` ``` code opens no block: [the first part](docs/guide.md#first-part) is a link.
EOF
  cat >"$tree/CONTRIBUTING.md" <<'EOF'
# Contributing

Back to [the README](README.md#example).
EOF
  cat >"$tree/docs/guide.md" <<'EOF'
# Guide

## First part

## Second part

<!-- check-docs: file docs/examples/github-actions.yml -->
```yaml
name: example
on: push
jobs:
  check:
    runs-on: ubuntu-latest
    container: debian:12
    strategy:
      matrix:
        shard: [0, 1]
    steps:
      - uses: actions/checkout@v4
      - run: ./run --shard-index ${{ matrix.shard }} --shard-count 2
```

<!-- check-docs: output printf 'a\nb\n' -->
```text
a
b
```
EOF
  sed -n '/^```yaml$/,/^```$/p' "$tree/docs/guide.md" | sed '1d;$d' >"$tree/docs/examples/github-actions.yml"
  cat >"$tree/docs/examples/gitlab-ci.yml" <<'EOF'
check:
  image: debian:12
  script:
    - ./run
EOF
}

failures=0
fail() {
  echo "check_docs_test: FAILED: $*" >&2
  failures=$((failures + 1))
}

# Runs the script on the tree; $status and $scratch/stderr hold the outcome.
check() {
  status=0
  "$@" "$script" --root "$tree" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
}

make_tree
check env
if ((status != 0)); then
  fail "the tree as written: status $status, not 0: $(cat "$scratch/stderr")"
fi
[[ ! -s $scratch/stdout ]] || fail "the script wrote to standard output: $(cat "$scratch/stdout")"

# A caller's shell settings reach no block: noclobber would refuse the second
# write, the decoy docs/ on CDPATH holds no guide.md, and BASH_ENV would end
# every bash it starts.
mkdir -p -- "$scratch/decoy/docs"
printf 'exit 7\n' >"$scratch/bash_env"
make_tree
check env CDPATH="$scratch/decoy" SHELLOPTS=noclobber BASH_ENV="$scratch/bash_env"
if ((status != 0)); then
  fail "under CDPATH, SHELLOPTS=noclobber and BASH_ENV: status $status, not 0: $(cat "$scratch/stderr")"
fi

# Plants one fault in a fresh tree, FILE edited by the sed EXPRESSION, and
# expects status 1 and a message holding the fixed text EXPECTED.
planted=0
expect_fault() {
  local name=$1 file=$2 expression=$3 expected=$4
  planted=$((planted + 1))
  make_tree
  sed -i -e "$expression" -- "$tree/$file"
  check env
  if ((status != 1)); then
    fail "$name: status $status, not 1: $(cat "$scratch/stderr")"
  elif ! grep -qF -- "$expected" "$scratch/stderr"; then
    fail "$name: no message holding: $expected; the script said: $(cat "$scratch/stderr")"
  fi
}

expect_fault "missing file" README.md 's|docs/guide.md#second-part|docs/gide.md#second-part|' \
  "README.md:3: the link docs/gide.md#second-part does not resolve"
expect_fault "missing anchor" README.md 's|#second-part|#third-part|' \
  "README.md:3: the link docs/guide.md#third-part names no heading of docs/guide.md"
expect_fault "missing anchor in the same file" README.md 's|(#example)|(#exampel)|' \
  "README.md:3: the link #exampel names no heading of README.md"
expect_fault "anchor in another file" CONTRIBUTING.md 's|#example|#examples|' \
  "CONTRIBUTING.md:3: the link README.md#examples names no heading"
expect_fault "link out of the repository" CONTRIBUTING.md 's|(README.md|(../README.md|' \
  "CONTRIBUTING.md:3: the link ../README.md#example leads out of the repository"
expect_fault "anchor after inline code of three backticks" README.md 's|#first-part|#fourth-part|' \
  "README.md:24: the link docs/guide.md#fourth-part names no heading"
expect_fault "failing run block" README.md 's|^cd docs .*|false|' \
  "README.md:6: the block exited with status 1, not 0"
expect_fault "run block with another status" README.md 's|^exit 3$|exit 4|' \
  "README.md:13: the block exited with status 4, not 3"
expect_fault "block that is no valid bash" README.md 's|^./test --never-run$|if then|' \
  "README.md:18: the block is not valid bash"
expect_fault "run block that runs ./test" README.md 's|check-docs: syntax|check-docs: run|' \
  "README.md:18: a check-docs: run block runs ./test"
expect_fault "marker before no block" README.md 's|^Code is not|<!-- check-docs: run -->\nCode is not|' \
  "README.md:22: the marker check-docs: run stands before no fenced block"
expect_fault "unknown marker" README.md 's|check-docs: run status=3|check-docs: runs|' \
  "README.md:13: unknown marker check-docs: runs"
expect_fault "quoted file that drifted" docs/examples/github-actions.yml 's|name: example|name: changed|' \
  "docs/guide.md:8: the block differs from docs/examples/github-actions.yml at its line 1"
expect_fault "listed output that drifted" docs/guide.md 's|^b$|c|' \
  "docs/guide.md:24: the block differs from what printf"
expect_fault "workflow without runs-on" docs/examples/github-actions.yml '/runs-on:/d' \
  'job check: the job has no `runs-on`'
expect_fault "workflow without a container" docs/examples/github-actions.yml '/container:/d' \
  'job check: the job has no `container`'
expect_fault "workflow without a matrix" docs/examples/github-actions.yml '/matrix:/,/shard:/d' \
  'job check: the job has no `strategy.matrix`'
expect_fault "workflow without on" docs/examples/github-actions.yml '/^on:/d' \
  'the workflow has no `on`'
expect_fault "workflow step without uses or run" docs/examples/github-actions.yml \
  's|- uses: actions/checkout@v4|- name: nothing|' 'step 1 has neither `uses` nor `run`'
expect_fault "workflow that is no YAML" docs/examples/github-actions.yml 's|shard: \[0, 1\]|shard: [0, 1|' \
  "github-actions.yml: not valid YAML"
expect_fault "GitLab job without a script" docs/examples/gitlab-ci.yml 's|script:|scripts:|' \
  'job check: the job has no `script`'

if ((failures > 0)); then
  echo "check_docs_test: $failures case(s) failed" >&2
  exit 1
fi
echo "check_docs_test: the tree passes and all $planted planted faults fail it" >&2
