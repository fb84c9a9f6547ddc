#pragma once
// The one-line warnings yix writes to standard error. Their details carry
// outside bytes (a parser's quote of the record, a path, a version, an
// argument), which must neither break the line nor reach a terminal as
// control sequences.

#include <string>
#include <string_view>

namespace yix {

// `text` with every byte that a terminal could take as a control shown as
// \xHH (text::ONE_LINE): C0 controls (line feed and tab included), DEL, the
// C1 controls U+0080 to U+009F, and bytes that are not well-formed UTF-8.
// Cut after `max_bytes` of input, with "..." appended.
[[nodiscard]] std::string printable(std::string_view text, std::size_t max_bytes = 400);

// "yix <command>: <what>: <detail>" and a line feed: one line, whatever the
// parts hold.
[[nodiscard]] std::string warning_line(std::string_view command, std::string_view what, std::string_view detail);

}  // namespace yix
