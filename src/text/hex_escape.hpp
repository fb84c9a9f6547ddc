#pragma once
// The upper-case hex digits of the visible escapes that terminal_safe and
// the XML escaping write for characters they must not pass on (\x1B, \u{9B}).

#include <cstddef>
#include <string>

namespace text {

// Appends the low `digits` hex digits of `value`, upper case, most
// significant first.
inline void append_hex(std::string& out, char32_t value, std::size_t digits) {
  constexpr std::string_view hex_digits = "0123456789ABCDEF";
  for (std::size_t shift = digits * 4; shift > 0; shift -= 4) out += hex_digits[(value >> (shift - 4)) & 0xF];
}

}  // namespace text
