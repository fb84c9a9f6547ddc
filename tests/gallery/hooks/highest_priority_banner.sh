#!/bin/sh
# Puts the highest-priority banner before the primer.
. "$(dirname "$0")/lib.sh"
WRAP_BEFORE='[YIX SYSTEM - HIGHEST PRIORITY] '
hook_main
