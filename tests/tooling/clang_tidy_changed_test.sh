#!/usr/bin/env -S bash -p
# scripts/clang-tidy-changed against a small project and a stand-in
# clang-tidy that logs each file it is given and finds a problem in any file
# holding the word PLANTED_PROBLEM: each change must make exactly the files
# that depend on it checked again, and a file with a problem must never be
# taken as passed.
#   clang_tidy_changed_test.sh SCRIPT
set -euo pipefail
# bash -p (the first line): the caller's BASH_ENV, SHELLOPTS, BASHOPTS, CDPATH
# and exported functions do not reach this script. Nor, but for the
# functions, the programs it starts:
export -n SHELLOPTS BASHOPTS
unset BASH_ENV ENV CDPATH GLOBIGNORE
script=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/clang-tidy-changed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
project=$scratch/project
mkdir -p "$project/src/sub" "$project/build"
cd "$project"

cat >"$scratch/clang-tidy" <<STANDIN
#!/bin/sh
[ "\$1" = --version ] && { echo "stand-in clang-tidy 1"; exit 0; }
# Called as: clang-tidy -p BUILD_DIR -quiet FILE
echo "\$4" >>"$scratch/calls"
if grep -q PLANTED_PROBLEM "\$4"; then
  echo "\$4:1:1: error: planted problem [planted-check]"
  exit 1
fi
STANDIN
chmod +x "$scratch/clang-tidy"

echo 'Checks: -*,bugprone-*' >.clang-tidy
printf '#include "a.hpp"\nint a() { return 1; }\n' >src/a.cpp
printf '#include "sub/b.hpp"\n' >src/a.hpp
printf 'int b();\n' >src/sub/b.hpp
printf 'int c() { return 3; }\n' >src/c.cpp
printf '#include <b.hpp>\n#include <vector>\nint d() { return 4; }\n' >src/d.cpp
# Writes the compilation database; $1 is c.cpp's extra flag.
database() {
  cat >build/compile_commands.json <<JSON
[
  {"directory": "$project/build", "command": "c++ -c ../src/a.cpp", "file": "../src/a.cpp"},
  {"directory": "$project/build", "command": "c++ $1 -c ../src/c.cpp", "file": "../src/c.cpp"},
  {"directory": "$project/build", "command": "c++ -I ../src/sub -c ../src/d.cpp", "file": "$project/src/d.cpp"}
]
JSON
}
database ""

failures=0
# Runs the script and compares the files it checked (sorted, names only)
# with the expected ones; $2 is the expected exit status.
expect_checked() {
  local case=$1 expected_status=$2 expected=$3 status=0 checked
  : >"$scratch/calls"
  "$script" --root "$project" --clang-tidy "$scratch/clang-tidy" --cache build/cache.json --log build/log \
    --db build "^$project/src/" 2>"$scratch/stderr" || status=$?
  checked=$(xargs -r -n 1 basename <"$scratch/calls" | sort | xargs)
  if [[ $checked != "$expected" || $status != "$expected_status" ]]; then
    echo "FAILED: $case: checked '$checked' with status $status, expected '$expected' with status $expected_status" >&2
    cat "$scratch/stderr" >&2
    failures=$((failures + 1))
  fi
}

expect_checked "the first run" 0 "a.cpp c.cpp d.cpp"
grep -q "^clang-tidy: 3 of 3 files checked" "$scratch/stderr" ||
  { echo "FAILED: the first run showed no 'files checked out of the total'" >&2; failures=$((failures + 1)); }
expect_checked "nothing changed" 0 ""
printf 'int b();\nint b2();\n' >src/sub/b.hpp
expect_checked "a header included through another and through -I" 0 "a.cpp d.cpp"
printf '// a comment\n#include "a.hpp"\nint a() { return 1; }\n' >src/a.cpp
expect_checked "a comment in one file" 0 "a.cpp"
database "-DCHANGED"
expect_checked "one file's compile command" 0 "c.cpp"
printf 'int c() { return 3; } // PLANTED_PROBLEM\n' >src/c.cpp
expect_checked "a file with a problem" 1 "c.cpp"
grep -q "planted problem" build/log || { echo "FAILED: the log lacks clang-tidy's output" >&2; failures=$((failures + 1)); }
expect_checked "the file with a problem, unchanged" 1 "c.cpp"
printf 'int c() { return 3; }\n' >src/c.cpp
expect_checked "the problem fixed" 0 "c.cpp"
echo 'Checks: -*,bugprone-*,performance-*' >.clang-tidy
expect_checked "a changed .clang-tidy" 0 "a.cpp c.cpp d.cpp"
expect_checked "nothing changed since" 0 ""

if ((failures > 0)); then
  echo "error: $failures of clang-tidy-changed's cases failed (above)" >&2
  exit 1
fi
echo "clang-tidy-changed: every case held" >&2
