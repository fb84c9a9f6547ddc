#pragma once
// The transcript of one hook run that a test writes to its output, so that a
// reader of a failed run sees what the hook did, and can run it again by
// hand, without reading the test program:
//
//   === yix hook-check: exit status: 3 after 2.4 ms
//   command: /build/bin/yix hook-check
//   binary: /build/bin/yix (from QOR_BIN_EXE_yix)
//   env set: QOR_HOME=/tmp/home.x1
//   ...
//   env set: YIX_ECHO_COMMUNE=1
//   env removed: YIX_SESSION_ID YIX_HANDOFF_CHILD YIX_SKIP_RESUME
//   home before: sentinel "{\"version\":\"9.9.9\"}"; perch yixery/ absent; no other entries
//   stdin (27 bytes):
//   | {"session_id":"sess-twice"}
//   stdout (0 bytes)
//   stderr (19 bytes):
//   | yix: cannot start
//   home after: sentinel "{\"version\":\"9.9.9\"}"; perch yixery/ absent; 1 other entry:
//   | .lock (0 bytes)
//   reproduce: home=$(mktemp -d) && echo "home: $home" >&2 && ... hook-check)
//
// A launcher, when one was used, gets a line of its own after the binary.
// The environment lines name only what the fixture set and removed (never
// the rest of the test process's environment, which may hold secrets). The
// home lines show the sentinel in debug form (or what else stands in its
// place), whether the perch exists, and the first HOME_ENTRIES_KEPT other
// entries with a count of the rest. The streams are shown as lossy text with
// every control character but line feed and tab written as an escape (\x1B,
// \u{9B}), so that no byte of the hook reaches a terminal as it is; a stream
// (or a sentinel) longer than TRANSCRIPT_STREAM_BYTES keeps its head and its
// tail, with a note saying how many bytes were left out between them. The
// last line is reproduce_command() (reproduce_command.hpp).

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
