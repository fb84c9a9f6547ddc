#!/bin/sh
# Leaves /clear and /send out of the command list.
. "$(dirname "$0")/lib.sh"
COMMANDS='/live starts a session\n/commune joins agents\n/list-agents lists them\n/signoff ends the session'
hook_main
