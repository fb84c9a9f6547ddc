/*
 * Builds the primer as tagged plain text and wraps such text in a one-line JSON envelope. The
 * version goes between its tags unescaped, so primer_text relies on a version for which
 * holds_markup_or_controls is false. JSON escaping comes last, in the envelope, and covers the
 * line feeds of the text.
 */
#include "yix/primer.hpp"

#include "text/control_character.hpp"
#include "text/json.hpp"
#include "text/utf8.hpp"

namespace yix {
namespace {

constexpr std::string_view PRIMER_HEAD =
    "<qor-primer>\n"
    "--- QOR Getting Started ---\n"
    "The QOR plugin is installed! Do you want a brief primer?\n"
    "Ask the user this question once, before going on, and offer two answers:\n"
    "  \"Yes\"  - walk the user through the commands below in a few sentences.\n"
    "  \"Skip\" - carry on with the task; the primer will not be offered again for this version.\n";

constexpr std::string_view PRIMER_COMMANDS =
    "Commands:\n"
    "  /live        - go live: this session can now receive messages from other agents.\n"
    "  /clear       - clear the messages waiting for this session.\n"
    "  /commune     - open a shared conversation with every live agent.\n"
    "  /list-agents - list the agents that are live right now.\n"
    "  /send        - send a message to one agent by name.\n"
    "  /signoff     - leave: stop receiving messages and drop out of the agent list.\n"
    "</qor-primer>";

}  // namespace

std::string primer_text(std::string_view version) {
  std::string text;
  // The 32 spare bytes cover the version tags and their line feed, 9 + 10 + 1 = 20 bytes, so the
  // appends need no second allocation.
  text.reserve(PRIMER_HEAD.size() + PRIMER_COMMANDS.size() + version.size() + 32);
  text += PRIMER_HEAD;
  text += "<version>";
  text += version;
  text += "</version>\n";
  text += PRIMER_COMMANDS;
  return text;
}

bool holds_markup_or_controls(std::string_view version) noexcept {
  for (std::size_t at = 0; at < version.size();) {
    const text::DecodedCharacter character = text::decode_utf8(version, at);
    const char32_t code_point = character.code_point;
    if (code_point == U'<' || code_point == U'>' || code_point == U'&' || text::is_control_character(code_point)) {
      return true;
    }
    // Advances by the decoded length, so that a character of several bytes is tested once, as one
    // code point.
    at += character.length;
  }
  return false;
}

std::string pre_tool_use_envelope(std::string_view context) {
  // The members in the order the host documents them.
  return R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":)" +
         text::json_quote(context, text::IllFormedUtf8::refuse) + "}}\n";
}

}  // namespace yix
