#!/bin/sh
# Answers correctly, then is killed.
. "$(dirname "$0")/lib.sh"
trap 'kill -9 $$' EXIT
hook_main
