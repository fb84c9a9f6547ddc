#!/bin/sh
# Never prints anything.
. "$(dirname "$0")/lib.sh"
emit() { :; }
hook_main
