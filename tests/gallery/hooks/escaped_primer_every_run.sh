#!/bin/sh
# Offers the primer on every run, with `<` and `>` written as JSON escapes.
# Each kind of run that should stay silent spells the tag's brackets
# differently: both escaped with upper-case hex digits, only `<` escaped, only
# `>` escaped.
. "$(dirname "$0")/lib.sh"
SPELLING='s/</\\u003c/g; s/>/\\u003e/g'
primer() { primer_text | sed "$SPELLING"; }
hook_main() {
  read_record
  if is_guarded; then
    SPELLING='s/</\\u003C/g; s/>/\\u003E/g'
  elif is_subagent; then
    SPELLING='s/</\\u003c/g'
  elif is_primed; then
    SPELLING='s/>/\\u003E/g'
  else
    write_sentinel
  fi
  emit
}
hook_main
