#pragma once
// What a hook's home held at one moment, for its transcript and for the
// command that prepares a home the same way: the sentinel (its bytes, or
// what else stands in its place), whether the perch exists, and the other
// entries by name, kind and size. Taken without following links and without
// blocking on a FIFO planted in the home; bounded in what it keeps.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

// The plugin's working directory inside its home.
inline constexpr std::string_view PERCH_DIRECTORY_NAME = "yixery";
// The most other entries a snapshot keeps by name; the rest are counted.
inline constexpr std::size_t HOME_ENTRIES_KEPT = 5;

enum class EntryKind { regular, directory, symlink, fifo, other };

struct HomeEntry {
  std::string name;
  EntryKind kind = EntryKind::regular;
  // Bytes of a regular file; 0 for every other kind.
  std::uintmax_t size = 0;
};

struct HomeSnapshot {
  // Set when the home could not be listed: the error's description.
  std::optional<std::string> listing_error;
  // What stands at the sentinel's name, not following a link; nothing when
  // the sentinel is absent.
  std::optional<HomeEntry> sentinel;
  // The sentinel's bytes, when it is or links to a regular file of at most
  // SENTINEL_READ_LIMIT bytes; not necessarily UTF-8.
  std::optional<std::string> sentinel_bytes;
  // Where a sentinel that is a link points.
  std::string sentinel_link_target;
  // Whether the perch is a directory (a link is not followed).
  bool perch = false;
  // The entries other than the sentinel and the perch directory, the first
  // HOME_ENTRIES_KEPT by name, and how many there are in all.
  std::vector<HomeEntry> others;
  std::size_t other_count = 0;
};

// The snapshot of `home`. Never fails: an error is part of the snapshot.
[[nodiscard]] HomeSnapshot take_home_snapshot(const std::filesystem::path& home);

}  // namespace fixture
