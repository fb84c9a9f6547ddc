#!/bin/sh
# Follows the envelope, on the same line, with a NUL byte and text that is
# not JSON: the line as a whole is no JSON value.
. "$(dirname "$0")/lib.sh"
emit() {
  printf '{"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"%s"}}\000THIS IS NOT JSON }}}\n' \
    "$(primer)"
}
hook_main
