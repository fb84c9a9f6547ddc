#include "yix/diagnostic.hpp"

#include "text/control_character.hpp"
#include "text/hex_escape.hpp"
#include "text/utf8.hpp"

namespace yix {
namespace {

void append_escaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    out += "\\x";
    text::append_hex(out, static_cast<unsigned char>(c), 2);
  }
}

}  // namespace

std::string printable(std::string_view text, std::size_t max_bytes) {
  const std::string_view shown = text.substr(0, max_bytes);
  std::string out;
  out.reserve(shown.size() + 8);
  for (std::size_t at = 0; at < shown.size();) {
    const auto byte = static_cast<unsigned char>(shown[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += shown[at];
      ++at;
      continue;
    }
    const text::DecodedCharacter decoded = text::decode_utf8(shown, at);
    const std::string_view taken = shown.substr(at, decoded.length);
    if (byte >= 0x80 && decoded.well_formed && !text::is_control_character(decoded.code_point)) {
      out += taken;
    } else {
      append_escaped(out, taken);
    }
    at += decoded.length;
  }
  if (text.size() > max_bytes) out += "...";
  return out;
}

std::string warning_line(std::string_view command, std::string_view what, std::string_view detail) {
  std::string line = "yix ";
  line += printable(command);
  line += ": ";
  line += printable(what);
  line += ": ";
  line += printable(detail);
  line += '\n';
  return line;
}

}  // namespace yix
