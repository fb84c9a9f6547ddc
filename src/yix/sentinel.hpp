#pragma once
// The sentinel `last-seen-version.json` in the plugin home: the record that
// the primer has been shown, and for which version. Its content is one JSON
// object, `{"version":"<version>"}`, with no white space and no line end.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yix {

inline constexpr std::string_view sentinel_file_name = "last-seen-version.json";

// The sentinel's exact bytes for `version` (JSON-escaped, so a dotted
// version appears as it is). Throws nlohmann::json::type_error when
// `version` is not valid UTF-8.
[[nodiscard]] std::string sentinel_content(std::string_view version);

// The version the sentinel in `home` records, or absent when there is no
// readable file of the expected shape (missing, a directory, unreadable,
// too large, not JSON, no string member "version"). Never throws on I/O.
[[nodiscard]] std::optional<std::string> read_recorded_version(const std::filesystem::path& home);

enum class Claim {
  already_recorded,  // the sentinel records the version: stay silent
  claimed,           // this run has just recorded the version: show the primer
};

// Decides, once per home and version across concurrent runs, who shows the
// primer. When the sentinel already records `version` the file is left
// untouched. Otherwise the home is created if missing (its parent is not),
// locked, the sentinel re-read under the lock, and only if it still does not
// record `version` is it replaced atomically; exactly one of several
// concurrent callers gets `claimed`. Throws std::system_error, naming the
// step and the path, when the sentinel cannot be written.
[[nodiscard]] Claim claim_sentinel(const std::filesystem::path& home, std::string_view version);

}  // namespace yix
