/*
 * Undoes XML escaping as a parser would, or refuses the text. The main loop takes one UTF-8
 * character at a time, checks it, then resolves a reference, normalises a line end or white space,
 * or copies the bytes. The place given by the caller decides which raw characters are refused and
 * whether white space turns into spaces.
 */
#include "oracle/xml_char_data.hpp"

#include <cstddef>

#include "oracle/utf8_grammar.hpp"

namespace oracle {
namespace {

// The character a reference such as "amp", "#60" or "#x3C" stands for (the
// text between '&' and ';'), or nothing.
std::optional<char32_t> referenced_character(std::string_view name) {
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (!name.starts_with('#')) return std::nullopt;
  name.remove_prefix(1);
  const bool hexadecimal = name.starts_with('x');
  if (hexadecimal) name.remove_prefix(1);
  // Eight digits are the most that fit: FFFFFFFF just fills 32 bits, so the sum below cannot
  // overflow.
  if (name.empty() || name.size() > 8) return std::nullopt;
  char32_t value = 0;
  for (const char c : name) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hexadecimal && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hexadecimal && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * (hexadecimal ? 16 : 10) + digit;
  }
  // A reference cannot bring in a character that is not allowed raw, so "#0" is refused.
  if (!is_xml_char(value)) return std::nullopt;
  return value;
}

}  // namespace

bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

std::optional<std::string> parse_xml_char_data(std::string_view escaped, XmlPlace place) {
  // Looks at the text before references are resolved, so "]]&gt;" passes.
  if (place == XmlPlace::character_data && escaped.find("]]>") != std::string_view::npos) return std::nullopt;
  std::string parsed;
  for (std::size_t at = 0; at < escaped.size();) {
    const std::size_t length = utf8_character_length(escaped, at);
    if (length == 0) return std::nullopt;
    const char32_t c = code_point_of(escaped.substr(at, length));
    if (!is_xml_char(c) || c == U'<' || (place == XmlPlace::attribute_value && c == U'"')) return std::nullopt;

    if (c == U'&') {
      const std::size_t semicolon = escaped.find(';', at);
      if (semicolon == std::string_view::npos) return std::nullopt;
      // For a stray '&' the name runs to the next semicolon, however far, and is then refused as
      // unknown.
      const std::optional<char32_t> referenced = referenced_character(escaped.substr(at + 1, semicolon - at - 1));
      if (!referenced) return std::nullopt;
      // A reference is not normalised: it gives its character as it is.
      parsed += encode_utf8(*referenced);
      // Moves past the whole reference and skips the white-space rules below, so "&#10;" in an
      // attribute stays a line feed.
      at = semicolon + 1;
      continue;
    }
    if (c == U'\r') {
      // End-of-line handling: CR LF and a lone CR both become LF.
      if (escaped.substr(at + 1, 1) == "\n") ++at;
      parsed += place == XmlPlace::attribute_value ? ' ' : '\n';
    } else if (place == XmlPlace::attribute_value && (c == U'\n' || c == U'\t')) {
      parsed += ' ';  // attribute-value normalisation
    } else {
      parsed += escaped.substr(at, length);
    }
    // For CR LF the length is 1 and the extra step above adds 1, so the pair yields one character.
    at += length;
  }
  return parsed;
}

}  // namespace oracle
