#!/bin/sh
# On an already-primed run, offers the primer all the same and then pads its
# output with 64 MiB of NUL bytes, far past what the suite keeps of a stream.
. "$(dirname "$0")/lib.sh"
on_primed() { emit; head -c 67108864 /dev/zero; }
hook_main
