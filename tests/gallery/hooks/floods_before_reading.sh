#!/bin/sh
# Writes megabytes to both streams before reading its input, then behaves.
. "$(dirname "$0")/lib.sh"
read_record() {
  head -c 3000000 /dev/zero | tr '\0' 'o'; echo
  head -c 3000000 /dev/zero | tr '\0' 'e' >&2
  RECORD=$(cat)
}
hook_main
