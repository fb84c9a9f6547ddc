#include "text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace text {

DecodedCharacter decode_utf8(std::string_view bytes, std::size_t at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length = 0;
  char32_t code_point = 0;
  // The lead byte fixes the length and the range of the second byte; every
  // later byte is 80..BF.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;   // else overlong
    if (lead == 0xED) second_high = 0x9F;  // else a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;   // else overlong
    if (lead == 0xF4) second_high = 0x8F;  // else above U+10FFFF
  } else {
    return {U'\uFFFD', 1, false};  // 80..C1 and F5..FF begin no sequence
  }

  std::size_t taken = 1;
  for (; taken < length && at + taken < bytes.size(); ++taken) {
    const unsigned char next = byte(at + taken);
    const unsigned char low = taken == 1 ? second_low : 0x80;
    const unsigned char high = taken == 1 ? second_high : 0xBF;
    if (next < low || next > high) break;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (taken < length) return {U'\uFFFD', taken, false};
  return {code_point, length, true};
}

namespace {

// The end of the ASCII run that starts at `at`, eight bytes at a time while
// the input lasts: most of what a hook writes is ASCII.
std::size_t skip_ascii(std::string_view bytes, std::size_t at) noexcept {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  while (at + 8 <= bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    if ((word & high_bits) != 0) break;
    at += 8;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t at = 0;
  while ((at = skip_ascii(bytes, at)) < bytes.size()) {
    const DecodedCharacter sequence = decode_utf8(bytes, at);
    if (!sequence.well_formed) return false;
    at += sequence.length;
  }
  return true;
}

std::string to_text_lossy(std::string_view bytes) {
  std::string text;
  // Well-formed bytes are copied in runs, from `copied` up to the next
  // ill-formed sequence.
  std::size_t copied = 0;
  std::size_t at = 0;
  while ((at = skip_ascii(bytes, at)) < bytes.size()) {
    const DecodedCharacter sequence = decode_utf8(bytes, at);
    if (!sequence.well_formed) {
      if (text.empty()) text.reserve(bytes.size() + REPLACEMENT_CHARACTER.size());
      text.append(bytes.substr(copied, at - copied)).append(REPLACEMENT_CHARACTER);
      copied = at + sequence.length;
    }
    at += sequence.length;
  }
  if (copied == 0) return std::string(bytes);
  text.append(bytes.substr(copied));
  return text;
}

}  // namespace text
