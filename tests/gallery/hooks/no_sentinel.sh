#!/bin/sh
# Never records the primer, so every run looks like the first.
. "$(dirname "$0")/lib.sh"
write_sentinel() { :; }
hook_main
