#pragma once
// The one string Windows hands a child for its arguments, built so that the
// child's C runtime (and CommandLineToArgvW) splits it back into exactly the
// words given, byte for byte: a word with a space, a tab, a quote or nothing
// in it is quoted, and the backslashes before a quote, or before the closing
// quote, are doubled.

#include <string>
#include <string_view>
#include <vector>

namespace fixture::process::windows {

// `argument` as one word of a command line.
[[nodiscard]] std::wstring quoted_argument(std::wstring_view argument);

// The command line that starts `program` with `arguments` (UTF-8): the
// program's name in quotes (a file name holds no quote, and the first word is
// read without escapes), then each argument quoted as needed.
[[nodiscard]] std::wstring command_line(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace fixture::process::windows
