#!/bin/sh
# Leaves a symbolic link to /dev/zero, an endless file, where the sentinel
# belongs, and takes anything there as the record of an earlier primer.
. "$(dirname "$0")/lib.sh"
is_primed() { [ -e "$(sentinel_path)" ]; }
write_sentinel() { ln -s /dev/zero "$(sentinel_path)"; }
hook_main
