#pragma once
// The sentinel file `last-seen-version.json` directly inside a home
// directory: the hook's record that it has shown its primer, and for which
// version.

#include <filesystem>
#include <string>
#include <string_view>

#include "harness/option.hpp"

namespace fixture {

inline constexpr std::string_view SENTINEL_FILE_NAME = "last-seen-version.json";

// The sentinel's content for `version`: {"version":"<version>"} with the
// version JSON-escaped, no white space, no line end.
[[nodiscard]] std::string sentinel_content(std::string_view version);

// The whole text of the sentinel in `home`, unchanged; absent when it cannot
// be opened or read for any reason or is not valid UTF-8. Never fails.
[[nodiscard]] harness::Option<std::string> read_sentinel_file(const std::filesystem::path& home);

// Creates or truncates the sentinel in `home` and writes the content for
// `version`. Creates no directory; a failure fails the running test.
void write_sentinel_file(const std::filesystem::path& home, std::string_view version);

}  // namespace fixture
