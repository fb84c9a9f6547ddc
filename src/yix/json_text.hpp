#pragma once
// Parsing bytes from outside (the hook record, the sentinel) as one JSON
// text, all of it.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace yix {

// Bytes that are not exactly one JSON text; what() says why, on one line.
class BadJsonText : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one JSON value that `bytes` hold, white space around it allowed.
// Throws BadJsonText otherwise: a syntax error, bytes that are not UTF-8, a
// second value, or a NUL byte anywhere.
[[nodiscard]] nlohmann::json parse_json_text(std::string_view bytes);

}  // namespace yix
