#pragma once
// The getting-started primer offered on the first run of a plugin version,
// and the hook output envelope that carries it to the agent.

#include <string>
#include <string_view>

namespace yix {

// The primer for `version`, wrapped in <qor-primer> ... </qor-primer>. It is
// plain text for the agent: it carries none of the message tags or banners
// that yix puts around relayed messages, so the agent does not mistake it
// for one.
[[nodiscard]] std::string primer_text(std::string_view version);

// True when `version`, taken as UTF-8, holds markup (<, > or &) or a control
// character (text/control_character.hpp). Such a version would change the
// primer's tags or lines as the agent reads them ("</qor-primer>"), so it
// is never put into the primer.
[[nodiscard]] bool holds_markup_or_controls(std::string_view version) noexcept;

// `{"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":...}}`
// followed by a line feed: the one line through which a hook adds text to
// the agent's context before a tool use. `context` is JSON-escaped, so the
// line never breaks. Throws text::NotUtf8 when `context` is not
// valid UTF-8.
[[nodiscard]] std::string pre_tool_use_envelope(std::string_view context);

}  // namespace yix
