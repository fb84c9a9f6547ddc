#pragma once
// The sentinel `last-seen-version.json` in the plugin home: the record that
// the primer has been shown, and for which version. Its content is one JSON
// object, `{"version":"<version>"}`, with no white space and no line end.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "yix/limits.hpp"

namespace yix {

inline constexpr std::string_view SENTINEL_FILE_NAME = "last-seen-version.json";

// A version whose sentinel would be longer than MAX_SENTINEL_BYTES, and so
// could never be read back: what() gives both sizes.
class VersionTooLong : public std::length_error {
 public:
  using std::length_error::length_error;
};

// The sentinel's exact bytes for `version` (JSON-escaped, so a dotted
// version appears as it is). Throws text::NotUtf8 when
// `version` is not valid UTF-8.
[[nodiscard]] std::string sentinel_content(std::string_view version);

// The version the sentinel in `home` records, or absent when there is no
// regular file of the expected shape (missing, a directory, a FIFO or device,
// unreadable, more than MAX_SENTINEL_BYTES, not exactly one JSON text, no
// string member "version"). Never blocks and never throws on I/O.
[[nodiscard]] std::optional<std::string> read_recorded_version(const std::filesystem::path& home);

enum class Claim {
  already_recorded,  // the sentinel records the version: stay silent
  claimed,           // this run has just recorded the version: show the primer
};

// Decides, once per home and version across concurrent runs, who shows the
// primer. Any difference between the recorded and the running version
// counts as a new version (upgrade or downgrade alike).
//
// When the sentinel already records `version`, nothing is locked or written:
// this is the path of every tool use after the first. Otherwise the home is
// created if missing (its parent is not), locked (waiting at most
// `lock_timeout`), cleared of temporaries that killed writers left, the
// sentinel re-read under the lock, and only if it still does not record
// `version` is it replaced atomically; exactly one of several concurrent
// callers gets `claimed`.
//
// Throws VersionTooLong (nothing written), os::LockTimeout (os/directory_lock.hpp;
// nothing written, a later run tries again), or std::system_error naming the
// step and the path when the sentinel cannot be written.
[[nodiscard]] Claim claim_sentinel(const std::filesystem::path& home, std::string_view version,
                                   std::chrono::milliseconds lock_timeout = LOCK_WAIT_TIMEOUT);

}  // namespace yix
