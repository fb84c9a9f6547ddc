#!/bin/sh
# Writes megabytes to both streams before reading its input.
. "$(dirname "$0")/lib.sh"
read_record() { head -c 3000000 /dev/zero | tr "\0" "o"; head -c 3000000 /dev/zero | tr "\0" "e" >&2; RECORD=$(cat); }
hook_main
