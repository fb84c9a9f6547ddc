#include "yix/primer.hpp"

namespace yix {
namespace {

constexpr std::string_view primer_head =
    "<qor-primer>\n"
    "--- QOR Getting Started ---\n"
    "The QOR plugin is installed! Do you want a brief primer?\n"
    "Ask the user this question once, before going on, and offer two answers:\n"
    "  \"Yes\"  - walk the user through the commands below in a few sentences.\n"
    "  \"Skip\" - carry on with the task; the primer will not be offered again for this version.\n";

constexpr std::string_view primer_commands =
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
  text.reserve(primer_head.size() + primer_commands.size() + version.size() + 32);
  text += primer_head;
  text += "<version>";
  text += version;
  text += "</version>\n";
  text += primer_commands;
  return text;
}

}  // namespace yix
