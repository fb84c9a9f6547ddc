#!/bin/sh
# Prints the primer as a plain line, outside any envelope.
. "$(dirname "$0")/lib.sh"
emit() { printf "%s\n" "$(primer)"; }
hook_main
