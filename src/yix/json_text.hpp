#pragma once
// JSON as far as yix needs it: bytes from outside (the hook record, the
// sentinel) parsed as one JSON text, all of it, down to the string members
// of a top-level object; and texts written as JSON strings. The one unit of
// yix that includes the JSON library, so that it is compiled once.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace yix {

// Bytes that are not exactly one JSON text; what() says why, on one line.
class BadJsonText : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class JsonType { null, boolean, number, string, array, object };

// A member of a top-level object: its type and, for a string, its value.
struct JsonMember {
  JsonType type = JsonType::null;
  std::string text;  // empty unless `type` is string
};

// The value a JSON text holds, one level deep.
struct JsonTopLevel {
  JsonType type = JsonType::null;
  // "object", "array", "string", "number", "boolean" or "null", for messages.
  std::string_view type_name;
  // The members when `type` is object; a name given twice keeps its last
  // value, as the JSON library reads it.
  std::map<std::string, JsonMember, std::less<>> members;

  // The string value of member `name`, or nothing when it is absent or not
  // a string.
  [[nodiscard]] const std::string* string_member(std::string_view name) const;
};

// Parses the one JSON value that `bytes` hold, white space around it
// allowed. Throws BadJsonText otherwise: a syntax error, bytes that are not
// UTF-8, a second value, or a NUL byte anywhere.
[[nodiscard]] JsonTopLevel parse_json_text(std::string_view bytes);

// `text` as a JSON string, quoted and escaped, without white space. Throws
// nlohmann::json::type_error (a std::exception) when `text` is not valid
// UTF-8.
[[nodiscard]] std::string json_string(std::string_view text);

}  // namespace yix
