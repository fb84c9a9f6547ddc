#!/bin/sh
# Sends a first PreToolUse envelope without context, the primer only in a second.
. "$(dirname "$0")/lib.sh"
emit() { printf "{\"hookSpecificOutput\":{\"hookEventName\":\"PreToolUse\"}}\n"; printf "{\"hookSpecificOutput\":{\"hookEventName\":\"PreToolUse\",\"additionalContext\":\"%s\"}}\n" "$(primer)"; }
hook_main
