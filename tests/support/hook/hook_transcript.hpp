#pragma once
// The transcript of one hook run that a test writes to its output, so that a
// reader of a failed run sees what the hook did without running it again:
//
//   === yix hook-check: exit status: 3 after 2.4 ms
//   command: /build/bin/yix hook-check
//   binary: /build/bin/yix (from QOR_BIN_EXE_yix)
//   stdin (27 bytes):
//   | {"session_id":"sess-twice"}
//   stdout (0 bytes)
//   stderr (19 bytes):
//   | yix: cannot start
//
// A launcher, when one was used, gets a line of its own after the binary. The
// streams are shown as lossy text with every control character but line feed
// and tab written as an escape (\x1B, \u{9B}), so that no byte of the hook
// reaches a terminal as it is; a stream longer than TRANSCRIPT_STREAM_BYTES
// keeps its head and its tail, with a line saying how many bytes were left
// out between them.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/hook/hook_run.hpp"

namespace fixture {

// The most of each stream a transcript shows, head and tail together.
inline constexpr std::size_t TRANSCRIPT_STREAM_BYTES = std::size_t{8} * 1024;

// `bytes` as lossy text with control characters escaped, cut in the middle
// (at character boundaries) when longer than `max_bytes`; the note
// "[... N bytes left out ...]" stands on a line of its own at the cut.
[[nodiscard]] std::string visible_excerpt(std::string_view bytes, std::size_t max_bytes);

// The program and its arguments as one line a shell would read back the
// same: pieces with anything but letters, digits and _-./=:,+@% in single
// quotes, control characters escaped.
[[nodiscard]] std::string shown_command_line(const std::vector<std::string>& pieces);

// The whole transcript of `run`, ending with a line end.
[[nodiscard]] std::string format_transcript(const HookRun& run);

}  // namespace fixture
