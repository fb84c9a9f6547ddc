#include "yix/envelope.hpp"

#include <nlohmann/json.hpp>

namespace yix {

std::string pre_tool_use_envelope(std::string_view context) {
  // ordered_json keeps the members in the order the host documents them.
  const nlohmann::ordered_json envelope = {
      {"hookSpecificOutput", {{"hookEventName", "PreToolUse"}, {"additionalContext", context}}}};
  std::string line = envelope.dump();
  line += '\n';
  return line;
}

}  // namespace yix
