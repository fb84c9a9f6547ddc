#pragma once
// Reading UTF-8 one character at a time, for writers whose output must be
// valid whatever bytes a test's message holds.

#include <cstddef>
#include <string_view>

namespace harness::internal {

struct DecodedCharacter {
  char32_t code_point = 0;
  std::size_t length = 1;  // bytes consumed, at least 1
  bool valid = false;      // false: `length` is 1 and the byte starts no well-formed sequence
};

// The character that starts at text[position] (position < text.size()).
// Well-formed means as the Unicode Standard's table 3-7 has it: no overlong
// forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] DecodedCharacter decode_utf8(std::string_view text, std::size_t position) noexcept;

}  // namespace harness::internal
