#!/bin/sh
# A stand-in for primer_first_run that behaves as $QOR_PLANTED_CASE says, to
# show what run_one_primer_test.cmake accepts and what it refuses. Called as
# the wrapper calls the program: --exact NAME --test-timeout N --color never;
# in the case lists_two, as discover_primer_tests.cmake calls it.
name=$2
summary() { printf '\ntest result: %s; finished in 0.01s\n\n' "$1"; }
case $QOR_PLANTED_CASE in
  passes)
    # The one accepted case; it also fails when the wrapper stops passing the
    # per-test limit or the exact name.
    if [ "$1" != --exact ] || [ "$3" != --test-timeout ] || [ -z "$4" ] || [ "$5 $6" != "--color never" ]; then
      echo "unexpected command line: $*" >&2
      exit 1
    fi
    printf '\nrunning 1 test\ntest %s ... ok\n' "$name"
    summary "ok. 1 passed; 0 failed; 0 ignored; 0 measured; 6 filtered out"
    ;;
  ran_none)
    printf '\nrunning 0 tests\n'
    summary "ok. 0 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out"
    ;;
  passes_then_exits_66)
    # ThreadSanitizer's exit status after a report, printed once the run is over.
    printf '\nrunning 1 test\ntest %s ... ok\n' "$name"
    summary "ok. 1 passed; 0 failed; 0 ignored; 0 measured; 6 filtered out"
    echo "WARNING: ThreadSanitizer: data race (pid=$$)" >&2
    exit 66
    ;;
  ran_another)
    printf '\nrunning 1 test\ntest another_test ... ok\n'
    summary "ok. 1 passed; 0 failed; 0 ignored; 0 measured; 6 filtered out"
    ;;
  ran_two)
    printf '\nrunning 2 tests\ntest %s ... ok\ntest another_test ... ok\n' "$name"
    summary "ok. 2 passed; 0 failed; 0 ignored; 0 measured; 5 filtered out"
    ;;
  one_ok_two_passed)
    # One verdict line, but a summary that counts another test.
    printf '\nrunning 1 test\ntest %s ... ok\n' "$name"
    summary "ok. 2 passed; 0 failed; 0 ignored; 0 measured; 5 filtered out"
    ;;
  one_ok_none_passed)
    printf '\nrunning 1 test\ntest %s ... ok\n' "$name"
    summary "ok. 0 passed; 0 failed; 0 ignored; 0 measured; 6 filtered out"
    ;;
  one_ok_one_ignored)
    # One verdict line, but a summary that counts an ignored test besides.
    printf '\nrunning 1 test\ntest %s ... ok\n' "$name"
    summary "ok. 1 passed; 0 failed; 1 ignored; 0 measured; 5 filtered out"
    ;;
  ignored)
    printf '\nrunning 1 test\ntest %s ... ignored\n' "$name"
    summary "ok. 0 passed; 0 failed; 1 ignored; 0 measured; 6 filtered out"
    ;;
  no_summary)
    printf '\nrunning 1 test\ntest %s ... ok\n' "$name"
    ;;
  lists_two)
    # The listing the discovery reads (--list --format terse).
    printf 'first_test: test\nsecond_test: test\n'
    ;;
  hangs)
    # Past the wrapper's own limit; the wrapper kills it.
    exec sleep 600
    ;;
  *)
    echo "unknown QOR_PLANTED_CASE '$QOR_PLANTED_CASE'" >&2
    exit 1
    ;;
esac
