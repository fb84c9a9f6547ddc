#pragma once
// The hook output envelope: the one line through which a hook adds text to
// the agent's context before a tool use.

#include <string>
#include <string_view>

namespace yix {

// `{"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":...}}`
// followed by a line feed; `context` is JSON-escaped, so the line never breaks.
// Throws nlohmann::json::type_error when `context` is not valid UTF-8.
[[nodiscard]] std::string pre_tool_use_envelope(std::string_view context);

}  // namespace yix
