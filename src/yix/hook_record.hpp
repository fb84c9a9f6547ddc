#pragma once
// The record the agent host hands the hook on standard input, and the one
// place that parses it: a pure function of the bytes, which the fuzz target
// calls as it is.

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

// Parses one record: the whole of `bytes` must be exactly one JSON object
// (white space around it allowed), with a string `session_id` and, for a
// subagent, a string `agent_id` (null counts as absent). Other members are
// ignored. Throws BadHookRecord for empty input, text that is not JSON
// (bytes that are not UTF-8, a NUL byte anywhere, a second value after the
// first), a value that is not an object, or a member of the wrong type.
[[nodiscard]] HookRecord parse_hook_record(std::string_view bytes);

}  // namespace yix
