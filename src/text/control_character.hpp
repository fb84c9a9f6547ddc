#pragma once
// The characters that a terminal or a reader of markup may take as controls
// rather than as text, in one place for every check and escape that must
// agree on them.

namespace text {

// True for the C0 controls (U+0000 to U+001F, line feed and tab included),
// DEL (U+007F) and the C1 controls (U+0080 to U+009F).
[[nodiscard]] constexpr bool is_control_character(char32_t code_point) noexcept {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

}  // namespace text
