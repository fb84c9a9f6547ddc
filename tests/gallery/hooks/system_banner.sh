#!/bin/sh
# Puts the plain system banner before the primer.
. "$(dirname "$0")/lib.sh"
WRAP_BEFORE='[YIX SYSTEM] '
hook_main
