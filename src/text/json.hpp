#pragma once
// JSON text, read and written: the one unit of the programs that includes
// the JSON library (nlohmann/json), so that its parser and its writer are
// compiled once for the harness, yix and the fixture alike. A reader is
// told what it reads as it goes, instead of getting a tree: a hook's line
// may be megabytes of nesting that no caller needs.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

enum class JsonType { null, boolean, number, string, array, object };

// "null", "boolean", "number", "string", "array" or "object", for messages.
[[nodiscard]] std::string_view json_type_name(JsonType type) noexcept;

// What is read from one JSON text, in order. A value is either a scalar
// (null, boolean, number), a string, or a container that starts, holds its
// values (each of an object's preceded by its key) and ends. Each call
// returns false to stop the reading there.
class JsonEvents {
 public:
  virtual ~JsonEvents() = default;

  virtual bool scalar(JsonType type) = 0;
  // `value` and `name` are unescaped and may be moved from.
  virtual bool string(std::string& value) = 0;
  virtual bool key(std::string& name) = 0;
  virtual bool start(JsonType container) = 0;
  virtual bool end() = 0;
};

// Reads `bytes` as exactly one JSON text, white space (and a leading UTF-8
// byte-order mark) around it allowed, telling `events` what it holds.
// Returns nothing when the whole text was read, otherwise why not, on one
// line: the parser's message ("... syntax error ...", "... ill-formed UTF-8
// byte", "... number overflow ..."), "NUL byte at offset N" (the parser would
// take a NUL for the end of its input, so it is refused before), or "stopped
// by the reader" when a call to `events` returned false.
[[nodiscard]] std::optional<std::string> read_json(std::string_view bytes, JsonEvents& events);

// A text that is not valid UTF-8, given to a writer that may not replace it.
class NotUtf8 : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

enum class IllFormedUtf8 {
  replace,  // bytes that are not UTF-8 become U+FFFD
  refuse,   // throws NotUtf8, whose what() names the first such byte
};

// `text` as a JSON string: quoted, with `"`, `\` and control characters
// escaped, everything else as it is, no white space.
[[nodiscard]] std::string json_quote(std::string_view text, IllFormedUtf8 ill_formed);

// `value` as a JSON number: the shortest form that reads back as the same
// double, with ".0" on whole numbers ("1.0", "0.25", "1e+300"); "null" for
// infinities and NaN, which JSON cannot write.
[[nodiscard]] std::string json_number(double value);

}  // namespace text
