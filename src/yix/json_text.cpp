#include "yix/json_text.hpp"

#include <string>

namespace yix {

nlohmann::json parse_json_text(std::string_view bytes) {
  // nlohmann's lexer takes a NUL byte for the end of the input, even when
  // given the length, so `{"a":1}\0garbage` would parse as `{"a":1}`. A raw
  // NUL is never part of a JSON text (not even inside a string), so its
  // presence alone makes the bytes unparsable.
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
    throw BadJsonText("not valid JSON: NUL byte at offset " + std::to_string(nul));
  }
  try {
    return nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::exception& error) {
    // The parser's text says where and why ("... ill-formed UTF-8 byte"). Not
    // only parse errors: a number beyond a double's range is out_of_range.
    throw BadJsonText(std::string("not valid JSON: ") + error.what());
  }
}

}  // namespace yix
