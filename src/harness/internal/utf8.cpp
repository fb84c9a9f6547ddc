/*
 * Decodes one character by letting its first byte fix the length and the range of the second byte,
 * then adding six bits for each byte that follows. Any mismatch gives the default result, one
 * invalid byte, so a caller that advances by `length` always moves on.
 */
#include "harness/internal/utf8.hpp"

namespace harness::internal {
namespace {

// Going through unsigned char keeps bytes from 0x80 up positive where char is signed.
unsigned byte_at(std::string_view text, std::size_t position) { return static_cast<unsigned char>(text[position]); }

}  // namespace

DecodedCharacter decode_utf8(std::string_view text, std::size_t position) noexcept {
  const unsigned lead = byte_at(text, position);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length = 0;
  char32_t code_point = 0;
  // The range of the second byte narrows for some leads, which rules out
  // overlong forms, surrogates and code points above U+10FFFF.
  unsigned second_min = 0x80;
  unsigned second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    return {};
  }
  // The subtraction cannot wrap, because `position` is below the size.
  if (text.size() - position < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned byte = byte_at(text, position + i);
    const unsigned min = i == 1 ? second_min : 0x80;
    const unsigned max = i == 1 ? second_max : 0xBF;
    if (byte < min || byte > max) return {};
    // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, length, true};
}

}  // namespace harness::internal
