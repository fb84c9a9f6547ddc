# A well-behaved hook-check in shell, built from small functions. Each faulty
# hook of the gallery sources this file, redefines the one piece it breaks and
# calls hook_main.

# Pieces of the primer, JSON-escaped (a literal \n is a line end in JSON).
WRAP_BEFORE=''
WRAP_AFTER=''
HEADER='--- QOR Getting Started ---'
VERSION_TAG="<version>${QOR_OVERRIDE_PKG_VERSION}</version>"
QUESTION='The QOR plugin is installed! Do you want a brief primer?'
LABELS='Answer \"Yes\" or \"Skip\".'
COMMANDS='/live starts a session\n/clear clears it\n/commune joins agents\n/list-agents lists them\n/send sends a message\n/signoff ends the session'

primer_text() {
  printf '%s' "${WRAP_BEFORE}<qor-primer>\n${HEADER}\n${VERSION_TAG}\n${QUESTION}\n${LABELS}\n${COMMANDS}\n</qor-primer>${WRAP_AFTER}"
}
primer() { primer_text; }

emit() {
  printf '{"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"%s"}}\n' "$(primer)"
}

sentinel_path() { printf '%s/last-seen-version.json' "$QOR_HOME"; }
sentinel_content() { printf '{"version":"%s"}' "$QOR_OVERRIDE_PKG_VERSION"; }
is_primed() { [ "$(cat "$(sentinel_path)" 2>/dev/null)" = "$(sentinel_content)" ]; }
write_sentinel() { sentinel_content > "$(sentinel_path)"; }
on_primed() { :; }

is_guarded() { [ "${YIX_ECHO_COMMUNE:-}" = 1 ]; }
is_subagent() { case $RECORD in *'"agent_id"'*) return 0 ;; esac; return 1; }

read_record() { RECORD=$(cat); }

hook_main() {
  read_record
  if is_guarded || is_subagent; then return 0; fi
  if is_primed; then on_primed; return 0; fi
  write_sentinel
  emit
}

# Writes down this run's pid and process group where the gallery looks for
# them (GALLERY_HOOK_MARKERS), complete or not at all, so that a test can
# wait for a running hook and check that nothing of its group outlives it.
note_process_group() {
  [ -n "${GALLERY_HOOK_MARKERS:-}" ] || return 0
  read -r _ _ _ _ group _ < "/proc/$$/stat"
  printf '%s %s\n' "$$" "$group" > "$GALLERY_HOOK_MARKERS/.$$"
  mv "$GALLERY_HOOK_MARKERS/.$$" "$GALLERY_HOOK_MARKERS/$$"
}
