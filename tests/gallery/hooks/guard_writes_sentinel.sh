#!/bin/sh
# Stays silent under the guard but records the primer all the same.
. "$(dirname "$0")/lib.sh"
is_guarded() { if [ "${YIX_ECHO_COMMUNE:-}" = 1 ]; then write_sentinel; return 0; fi; return 1; }
hook_main
