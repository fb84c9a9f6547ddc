#!/bin/sh
# Primes the first run as it should; every later run, the silent ones
# included, begins its standard output with the primer tag, its brackets
# written as JSON escapes.
. "$(dirname "$0")/lib.sh"
hook_main() {
  read_record
  if is_guarded || is_subagent || is_primed; then
    printf '%s\n' '\u003cqor-primer\u003e asks again'
    return 0
  fi
  write_sentinel
  emit
}
hook_main
