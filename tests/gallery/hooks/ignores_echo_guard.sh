#!/bin/sh
# Ignores the echo-commune guard.
. "$(dirname "$0")/lib.sh"
is_guarded() { return 1; }
hook_main
