#pragma once
// The harness's --help, written from the table of options, and the usage
// line that also ends every command-line error.

#include <string>
#include <string_view>

namespace harness::internal {

// "Usage: PROGRAM [OPTIONS] [FILTER...]", the first line of --help and the
// line that follows every command-line error.
[[nodiscard]] std::string usage_line(std::string_view program);

// The usage text of --help for the program `program`.
[[nodiscard]] std::string usage_text(std::string_view program);

}  // namespace harness::internal
