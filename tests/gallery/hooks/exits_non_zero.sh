#!/bin/sh
# Answers correctly but exits with 1.
. "$(dirname "$0")/lib.sh"
trap 'exit 1' EXIT
hook_main
