#pragma once
// Whether an entry that readdir() returned is a directory, as far as
// readdir() tells: Linux's d_type (linux/), which spares the removal of a
// tree one fstatat() per entry (about a sixth of its time on a tree of
// files), or nothing at all (posix/: POSIX's dirent has a name and an inode
// number only).

#include <dirent.h>

#include <optional>

namespace fixture {

// True or false when the entry's type is known, nothing when only a stat
// of the entry can tell (a file system that reports DT_UNKNOWN included).
[[nodiscard]] std::optional<bool> is_directory_by_type(const dirent& entry) noexcept;

}  // namespace fixture
