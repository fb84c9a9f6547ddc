#!/bin/sh
# Meets the whole contract: every test passes.
. "$(dirname "$0")/lib.sh"

hook_main
