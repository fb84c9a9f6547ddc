#!/bin/sh
# Never answers: it waits on a child of its own, which holds the hook's output
# open, so that ending the hook alone would not end the run.
. "$(dirname "$0")/lib.sh"
note_process_group
sleep 30
