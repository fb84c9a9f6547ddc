#!/bin/sh
# Wraps the primer in the hook's own message block.
. "$(dirname "$0")/lib.sh"
WRAP_BEFORE='<yix_messages>'; WRAP_AFTER='</yix_messages>'
hook_main
