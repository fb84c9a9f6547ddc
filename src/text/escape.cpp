#include "text/escape.hpp"

#include "text/control_character.hpp"
#include "text/hex_escape.hpp"
#include "text/utf8.hpp"

namespace text {
namespace {

// The named escape of `c`, or an empty view when it has none.
std::string_view named_escape(char c) noexcept {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\0': return "\\0";
    default: return {};
  }
}

void append_code_point_short(std::string& out, char32_t code_point) {
  constexpr std::string_view hex_digits = "0123456789abcdef";
  std::size_t digits = 1;
  while (digits < 8 && (code_point >> (digits * 4)) != 0) ++digits;
  out += "\\u{";
  for (std::size_t shift = digits * 4; shift > 0; shift -= 4) out += hex_digits[(code_point >> (shift - 4)) & 0xF];
  out += '}';
}

void append_in_form(std::string& out, EscapeForm form, std::string_view taken, char32_t code_point) {
  switch (form) {
    case EscapeForm::as_is: out += taken; return;
    case EscapeForm::hex_bytes:
      for (const char byte : taken) {
        out += "\\x";
        append_hex(out, static_cast<unsigned char>(byte), 2);
      }
      return;
    case EscapeForm::code_point_padded:
      out += "\\u{";
      append_hex(out, code_point, 2);
      out += '}';
      return;
    case EscapeForm::code_point_short: append_code_point_short(out, code_point); return;
    case EscapeForm::replacement: out += REPLACEMENT_CHARACTER; return;
  }
}

// Escapes `bytes` into `out`, handing `out` to `flush` whenever it has grown
// past `piece_size` (and leaving what is left in it).
template <class Flush>
void escape_into(std::string_view bytes, const EscapePolicy& policy, std::string& out, std::size_t piece_size,
                 Flush&& flush) {
  for (std::size_t position = 0; position < bytes.size();) {
    const DecodedCharacter character = decode_utf8(bytes, position);
    const std::string_view taken = bytes.substr(position, character.length);
    const char32_t code_point = character.code_point;
    if (!character.well_formed) {
      // U+FFFD stands for the whole ill-formed piece, not for each byte.
      append_in_form(out, policy.ill_formed, taken, code_point);
    } else if (policy.named_escapes && !named_escape(taken[0]).empty()) {
      // Only a one-byte character can have a name: a longer one starts at or
      // above 0x80.
      out += named_escape(taken[0]);
    } else if (is_control_character(code_point) &&
               !(policy.keep_line_feed_and_tab && (code_point == U'\n' || code_point == U'\t'))) {
      append_in_form(out, code_point < 0x80 ? policy.c0_and_delete : policy.c1, taken, code_point);
    } else {
      out += taken;
    }
    position += character.length;
    if (out.size() >= piece_size) flush(out);
  }
}

}  // namespace

std::string escape(std::string_view bytes, const EscapePolicy& policy) {
  std::string out;
  out.reserve(bytes.size());
  escape_into(bytes, policy, out, std::string::npos, [](std::string&) {});
  return out;
}

void escape_in_pieces(std::string_view bytes, const EscapePolicy& policy, std::size_t piece_size,
                      const std::function<void(std::string_view piece)>& write) {
  std::string out;
  out.reserve(piece_size + 16);
  escape_into(bytes, policy, out, piece_size, [&](std::string& full) {
    write(full);
    full.clear();
  });
  if (!out.empty()) write(out);
}

}  // namespace text
