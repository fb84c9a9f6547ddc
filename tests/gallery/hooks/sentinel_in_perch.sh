#!/bin/sh
# Keeps the sentinel under yixery/ instead of directly in the home.
. "$(dirname "$0")/lib.sh"
sentinel_path() { mkdir -p "$QOR_HOME/yixery"; printf "%s/yixery/last-seen-version.json" "$QOR_HOME"; }
hook_main
