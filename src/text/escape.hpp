#pragma once
// The one escaper for outside bytes shown to a reader: each caller names a
// policy saying how the characters it must not pass on are shown, and the
// same walk over the bytes serves them all.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace text {

// How a character that is not passed on is written.
enum class EscapeForm {
  as_is,              // the bytes unchanged
  hex_bytes,          // each byte as \xHH, upper-case hex: \x1B, \xC2\x9B
  code_point_padded,  // the code point as \u{HH}, upper-case, two digits at least: \u{9B}
  code_point_short,   // the code point as \u{h}, lower-case, no leading zeros: \u{1b}
  replacement,        // U+FFFD
};

// What an escape does with each kind of character (text/control_character.hpp
// says which are controls). Everything else passes unchanged.
struct EscapePolicy {
  // \" \\ \n \r \t \0 for those six, ahead of the forms below.
  bool named_escapes = false;
  // Line feed and tab pass unchanged (when not named).
  bool keep_line_feed_and_tab = false;
  EscapeForm c0_and_delete = EscapeForm::hex_bytes;  // U+0000 to U+001F, U+007F
  EscapeForm c1 = EscapeForm::hex_bytes;             // U+0080 to U+009F
  EscapeForm ill_formed = EscapeForm::hex_bytes;     // bytes that are not UTF-8
};

// For a terminal: line feed and tab kept, \x1B, \u{9B}, U+FFFD. The result is
// valid UTF-8 with no control but line feed and tab; a backslash is left as
// it is, since the escapes are for a reader, not for a parser.
inline constexpr EscapePolicy TERMINAL{.keep_line_feed_and_tab = true,
                                       .c0_and_delete = EscapeForm::hex_bytes,
                                       .c1 = EscapeForm::code_point_padded,
                                       .ill_formed = EscapeForm::replacement};

// For one line of a diagnostic: every control (line feed and tab included) and
// every byte that is not UTF-8 as \xHH, byte by byte, so that the original
// bytes can be read back from it.
inline constexpr EscapePolicy ONE_LINE{};

// For a quoted debug form: \" \\ \n \r \t \0, other controls as \u{1b} and
// \u{85}, bytes that are not UTF-8 unchanged.
inline constexpr EscapePolicy DEBUG{.named_escapes = true,
                                    .c0_and_delete = EscapeForm::code_point_short,
                                    .c1 = EscapeForm::code_point_short,
                                    .ill_formed = EscapeForm::as_is};

// `bytes` escaped as `policy` says.
[[nodiscard]] std::string escape(std::string_view bytes, const EscapePolicy& policy);

// The same text handed to `write` in pieces of about `piece_size` bytes (a
// piece ends where a character's escape does), for outputs too large to copy
// whole; the pieces joined are escape(bytes, policy).
void escape_in_pieces(std::string_view bytes, const EscapePolicy& policy, std::size_t piece_size,
                      const std::function<void(std::string_view piece)>& write);

}  // namespace text
