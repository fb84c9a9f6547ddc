#!/bin/sh
# Prints invalid UTF-8: noise before the envelope, and a primer tag with a
# stray byte on silent runs.
. "$(dirname "$0")/lib.sh"
on_primed() { printf '<qor-primer> \377!\n'; }
emit() { printf 'noise \340\200\n'; printf '{"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"%s"}}\n' "$(primer)"; }
hook_main
