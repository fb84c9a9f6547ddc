#pragma once
// UTF-8 as RFC 3629 writes its grammar (section 4), checked byte range by
// byte range. The fuzz targets judge the project's decoder against it, so it
// shares no code and no approach with src/text.

#include <cstddef>
#include <string>
#include <string_view>

namespace oracle {

// The length of the well-formed character that starts at text[at], or 0 when
// none does (at < text.size()).
[[nodiscard]] std::size_t utf8_character_length(std::string_view text, std::size_t at);

// True when text[at, at + length) is the start of some well-formed
// character: it fits the grammar so far, whether or not it is complete.
[[nodiscard]] bool is_utf8_prefix(std::string_view text, std::size_t at, std::size_t length);

// True when `text` is a sequence of well-formed characters.
[[nodiscard]] bool is_utf8(std::string_view text);

// The code point of one well-formed character, given as its bytes.
[[nodiscard]] char32_t code_point_of(std::string_view character);

// The UTF-8 bytes of `code_point` (a Unicode scalar value), by the table of
// RFC 3629 section 3.
[[nodiscard]] std::string encode_utf8(char32_t code_point);

}  // namespace oracle
