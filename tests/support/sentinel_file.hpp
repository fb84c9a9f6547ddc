#pragma once
// The sentinel file `last-seen-version.json` directly inside a home
// directory: the hook's record that it has shown its primer, and for which
// version.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/option.hpp"

namespace fixture {

inline constexpr std::string_view SENTINEL_FILE_NAME = "last-seen-version.json";
// The most read_sentinel_file() reads: a sentinel holds one short version,
// and a hook that leaves something larger (a link to /dev/zero) must not
// exhaust the test's memory.
inline constexpr std::size_t SENTINEL_READ_LIMIT = std::size_t{64} * 1024;

// The sentinel's content for `version`: {"version":"<version>"} with the
// version JSON-escaped, no white space, no line end.
[[nodiscard]] std::string sentinel_content(std::string_view version);

// The whole text of the sentinel in `home`, unchanged; absent when it cannot
// be opened or read for any reason (not a regular file, over
// SENTINEL_READ_LIMIT bytes) or is not valid UTF-8. Never fails, never waits
// on a FIFO in its place.
[[nodiscard]] Option<std::string> read_sentinel_file(const std::filesystem::path& home);

// Creates or truncates the sentinel in `home` and writes the content for
// `version`. Creates no directory; a failure fails the running test.
void write_sentinel_file(const std::filesystem::path& home, std::string_view version);

}  // namespace fixture
