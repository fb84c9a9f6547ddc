#!/bin/sh
# Prints the envelope over several lines.
. "$(dirname "$0")/lib.sh"
emit() { printf "{\n  \"hookSpecificOutput\": {\n    \"hookEventName\": \"PreToolUse\",\n    \"additionalContext\": \"%s\"\n  }\n}\n" "$(primer)"; }
hook_main
