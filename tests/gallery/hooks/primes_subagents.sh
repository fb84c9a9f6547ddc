#!/bin/sh
# Shows the primer to subagents too.
. "$(dirname "$0")/lib.sh"
is_subagent() { return 1; }
hook_main
