#pragma once
// JSON as far as yix reads it: bytes from outside (the hook record, the
// sentinel) taken as one JSON text, all of it, down to the string members
// of a top-level object.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/json.hpp"

namespace yix {

// Bytes that are not exactly one JSON text; what() says why, on one line.
class BadJsonText : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using text::JsonType;

// A member of a top-level object: its type and, for a string, its value.
struct JsonMember {
  JsonType type = JsonType::null;
  std::string text;  // empty unless `type` is string
};

// The value a JSON text holds, one level deep.
struct JsonTopLevel {
  JsonType type = JsonType::null;
  // The members when `type` is object; a name given twice keeps its last
  // value.
  std::map<std::string, JsonMember, std::less<>> members;

  // "object", "array", "string", "number", "boolean" or "null", for messages.
  [[nodiscard]] std::string_view type_name() const noexcept { return text::json_type_name(type); }

  // The string value of member `name`, or nothing when it is absent or not
  // a string.
  [[nodiscard]] const std::string* string_member(std::string_view name) const;
};

// Parses the one JSON value that `bytes` hold, white space around it
// allowed. Throws BadJsonText otherwise: a syntax error, bytes that are not
// UTF-8, a second value, or a NUL byte anywhere.
[[nodiscard]] JsonTopLevel parse_json_text(std::string_view bytes);

}  // namespace yix
