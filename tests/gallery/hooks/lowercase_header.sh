#!/bin/sh
# Writes the header in other letter case.
. "$(dirname "$0")/lib.sh"
HEADER='--- QOR getting started ---'
hook_main
