#pragma once
// Bytes as UTF-8 text: decoding one character, checking, and the lossy
// conversion that shows any bytes as text. Well-formed means as the Unicode
// Standard's Table 3-7 has it: no overlong forms, no surrogates, nothing
// above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// U+FFFD REPLACEMENT CHARACTER in UTF-8: what stands for bytes that are not
// UTF-8 wherever outside bytes are shown as text.
inline constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// Whether `byte` continues a multi-byte sequence (10xxxxxx) rather than
// starting a character: cutting text before such a byte splits a character.
[[nodiscard]] constexpr bool is_continuation_byte(char byte) noexcept {
  constexpr unsigned char top_two_bits = 0xC0;
  constexpr unsigned char continuation_mark = 0x80;
  return (static_cast<unsigned char>(byte) & top_two_bits) == continuation_mark;
}

struct DecodedCharacter {
  char32_t code_point = 0;  // U+FFFD when not well-formed
  // Bytes taken: the whole character, or the maximal subpart of an
  // ill-formed sequence (at least 1).
  std::size_t length = 1;
  bool well_formed = false;
};

// The character that starts at bytes[at] (at < bytes.size()).
[[nodiscard]] DecodedCharacter decode_utf8(std::string_view bytes, std::size_t at) noexcept;

// True when `bytes` is well-formed UTF-8 throughout.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes) noexcept;

// `bytes` as text: valid UTF-8 passes unchanged, and each maximal subpart of
// an ill-formed sequence becomes one U+FFFD (the substitution the Unicode
// Standard recommends, which WHATWG encoders follow too).
[[nodiscard]] std::string to_text_lossy(std::string_view bytes);

}  // namespace text
