// Fuzzes the XML escaping of the JUnit report: whatever the input, the
// output must be well-formed XML 1.0 character data, and a well-formed
// double-quoted attribute value, as oracle/xml_char_data reads them from the
// XML grammar; and a parser must give back exactly the input whenever the
// input holds only characters XML allows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oracle/require.hpp"
#include "oracle/utf8_grammar.hpp"
#include "oracle/xml_char_data.hpp"
#include "text/utf8.hpp"
#include "text/xml_escape.hpp"

namespace {

using oracle::require;
using oracle::XmlPlace;

// True when `text` is valid UTF-8 and every character is one XML allows.
bool holds_only_xml_chars(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = oracle::utf8_character_length(text, at);
    if (length == 0 || !oracle::is_xml_char(oracle::code_point_of(text.substr(at, length)))) return false;
    at += length;
  }
  return true;
}

void check(std::string_view bytes, std::string (*escape)(std::string_view), XmlPlace place) {
  const std::string escaped = escape(bytes);
  const std::optional<std::string> parsed = oracle::parse_xml_char_data(escaped, place);
  require(parsed.has_value(), place == XmlPlace::character_data ? "the output is well-formed character data"
                                                                : "the output is a well-formed attribute value");
  if (parsed && holds_only_xml_chars(bytes)) require(*parsed == bytes, "a parser reads back exactly the input");

  std::size_t split = bytes.size() / 2;
  while (split < bytes.size() && text::is_continuation_byte(bytes[split])) ++split;
  require(escape(bytes.substr(0, split)) + escape(bytes.substr(split)) == escaped,
          "escaping at a character boundary piece by piece gives the same text");
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes, text::escape_xml_text, XmlPlace::character_data);
  check(bytes, text::escape_xml_attribute, XmlPlace::attribute_value);
  return 0;
}
