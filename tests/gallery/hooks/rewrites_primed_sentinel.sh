#!/bin/sh
# Rewrites an up-to-date sentinel with a trailing line end.
. "$(dirname "$0")/lib.sh"
on_primed() { printf "%s\n" "$(sentinel_content)" > "$(sentinel_path)"; }
hook_main
