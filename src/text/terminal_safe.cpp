#include "text/terminal_safe.hpp"

#include "text/hex_escape.hpp"
#include "text/utf8.hpp"

namespace text {

namespace {

// Escapes `bytes` into `out`, handing `out` to `flush` whenever it has grown
// past `piece_size` (and leaving what is left in it).
template <class Flush>
void escape(std::string_view bytes, std::string& out, std::size_t piece_size, Flush&& flush) {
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
    if (out.size() >= piece_size) flush(out);
  }
}

// Large enough that a piece costs one write, small beside any output worth
// cutting into pieces.
constexpr std::size_t PIECE_SIZE = std::size_t{64} << 10;

}  // namespace

std::string terminal_safe(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  escape(bytes, out, std::string::npos, [](std::string&) {});
  return out;
}

void terminal_safe_in_pieces(std::string_view bytes, const std::function<void(std::string_view piece)>& write) {
  std::string out;
  out.reserve(PIECE_SIZE + 16);
  escape(bytes, out, PIECE_SIZE, [&](std::string& full) {
    write(full);
    full.clear();
  });
  if (!out.empty()) write(out);
}

}  // namespace text
