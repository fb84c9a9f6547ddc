#include "text/terminal_safe.hpp"

#include "text/hex_escape.hpp"
#include "text/utf8.hpp"

namespace text {

std::string terminal_safe(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t position = 0; position < bytes.size();) {
    const DecodedCharacter character = decode_utf8(bytes, position);
    const char32_t code_point = character.code_point;
    if (!character.well_formed) {
      out += REPLACEMENT_CHARACTER;
    } else if (code_point == U'\n' || code_point == U'\t') {
      out += static_cast<char>(code_point);
    } else if (code_point < 0x20 || code_point == 0x7F) {
      out += "\\x";
      append_hex(out, code_point, 2);
    } else if (code_point >= 0x80 && code_point <= 0x9F) {
      out += "\\u{";
      append_hex(out, code_point, 2);
      out += '}';
    } else {
      out += bytes.substr(position, character.length);
    }
    position += character.length;
  }
  return out;
}

}  // namespace text
