#pragma once
// Bytes written into a bash command line so that bash reads back exactly
// those bytes, whatever they are (quotes, spaces, line ends, bytes that are
// not UTF-8): a command built from them can be pasted into a terminal and
// run as it stands. Everything written is printable ASCII, so it also shows
// safely on a terminal.

#include <string>
#include <string_view>

namespace text {

// Whether `c` can stand in a shell word without quoting: letters, digits and
// _-./=:,+@%.
[[nodiscard]] bool is_shell_plain(char c) noexcept;

// `bytes` as one bash word: as they stand when non-empty and all plain, else
// in bash's $'...' quoting, with \\ and \' for backslash and quote, \n and
// \t, and \xHH for every other byte that is not printable ASCII. A word
// cannot carry a NUL byte (bash ends the word there); arguments and
// environment values never hold one.
[[nodiscard]] std::string bash_word(std::string_view bytes);

// A printf format between single quotes that makes printf write exactly
// `bytes`, NUL included: printable ASCII as it stands, % as %% and \ as \\,
// every other byte (the single quote too, and a "-" at the start, which
// printf would take for an option) as a three-digit octal escape.
// Read the same by bash's printf, coreutils' and any POSIX shell's.
[[nodiscard]] std::string printf_format(std::string_view bytes);

}  // namespace text
