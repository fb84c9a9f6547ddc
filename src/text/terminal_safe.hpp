#pragma once
// Text made safe to show on a terminal: bytes from outside the program (a
// child process's output, a file) must not move the cursor, change colours,
// retitle the window or do anything else an escape sequence can do.

#include <functional>
#include <string>
#include <string_view>

namespace text {

// `bytes` as text that a terminal shows as it stands (text::escape with
// text::TERMINAL):
//   line feed and tab                  unchanged
//   other C0 controls and DEL          \x1B, \x0D, \x7F (two upper-case hex digits)
//   C1 controls, U+0080 to U+009F      \u{9B}
//   bytes that are not UTF-8           U+FFFD, as text::to_text_lossy has it
//   everything else                    unchanged
// So the result is valid UTF-8 and holds no control character other than
// line feed and tab, and no escape sequence can start in it. A backslash is
// left as it is: the escapes are for a reader, not for a parser.
[[nodiscard]] std::string terminal_safe(std::string_view bytes);

// The same text handed to `write` in pieces of about 64 KiB, for outputs too
// large to copy whole; the pieces joined are terminal_safe(bytes).
void terminal_safe_in_pieces(std::string_view bytes, const std::function<void(std::string_view piece)>& write);

}  // namespace text
