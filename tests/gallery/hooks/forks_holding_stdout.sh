#!/bin/sh
# Answers correctly, but first starts a child that keeps standard output open
# long after the hook has exited, as a daemon that does not close it would.
. "$(dirname "$0")/lib.sh"
note_process_group
sleep 30 &
hook_main
