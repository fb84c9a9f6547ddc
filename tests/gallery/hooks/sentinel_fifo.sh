#!/bin/sh
# Leaves a FIFO where the sentinel belongs, and takes anything there as the
# record of an earlier primer.
. "$(dirname "$0")/lib.sh"
is_primed() { [ -e "$(sentinel_path)" ]; }
write_sentinel() { mkfifo "$(sentinel_path)"; }
hook_main
