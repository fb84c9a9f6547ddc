#pragma once
// The record the agent host hands the hook on standard input.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace yix {

struct HookRecord {
  std::string session_id;
  // Present when the tool use comes from a subagent.
  std::optional<std::string> agent_id;
};

// A record that cannot be used; what() says why, on one line.
class BadHookRecord : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses one record: a JSON object with a string `session_id` and, for a
// subagent, a string `agent_id` (null counts as absent). Other members are
// ignored. Throws BadHookRecord for empty input, text that is not JSON
// (including bytes that are not UTF-8), a value that is not an object, or a
// member of the wrong type.
[[nodiscard]] HookRecord parse_hook_record(std::string_view bytes);

}  // namespace yix
