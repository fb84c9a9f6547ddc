#!/bin/sh
# Gives the answer labels without their double quotes.
. "$(dirname "$0")/lib.sh"
LABELS='Answer Yes or Skip.'
hook_main
