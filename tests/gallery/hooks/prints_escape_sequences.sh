#!/bin/sh
# Prints terminal control sequences (a colour and a window title) on standard
# output and standard error, and a primer tag among them on silent runs.
. "$(dirname "$0")/lib.sh"
printf 'escape hook on stderr \033[31mred\033]0;gallery title\007\n' >&2
on_primed() { printf '\033[31m<qor-primer>\033]0;gallery title\007\n'; }
emit() {
  printf '\033[31mnoise\033]0;gallery title\007\n'
  printf '{"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"%s"}}\n' "$(primer)"
}
hook_main
