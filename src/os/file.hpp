#pragma once
// Files and directories that someone else may have planted or may swap while
// they are opened: a FIFO, a device, a link. Reading a small file whole is
// read_file.hpp's; replacing one, atomic_file.hpp's.

#include <filesystem>
#include <optional>
#include <string_view>

#include "os/unique_fd.hpp"

namespace os {

enum class WriteMode {
  keep,    // writes start at the beginning, over what is there
  append,  // every write goes to the end
};

// Opens `path` for writing, creating it (mode 0666 under the umask) when it
// is missing and following links. Never blocks on a FIFO without a reader,
// never makes a terminal the controlling one, and never reaches a child
// process. An invalid descriptor, with errno set, when it cannot be opened.
[[nodiscard]] UniqueFd open_for_writing(const std::filesystem::path& path, WriteMode mode) noexcept;

// Whether the file open at `fd` is a regular file (not a FIFO, a device, a
// socket or a directory); nothing, with errno set, when that cannot be told.
[[nodiscard]] std::optional<bool> is_regular_file(int fd) noexcept;

// Empties the regular file open at `fd`. False, with errno set, on failure.
[[nodiscard]] bool truncate_to_empty(int fd) noexcept;

// Removes the file (not a directory) at `path`; a link is removed, not its
// target. False, with errno set, on failure (ENOENT when nothing is there).
[[nodiscard]] bool remove_file(const std::filesystem::path& path) noexcept;

// Creates a new directory in `parent`, named `prefix` and six random letters
// or digits, that only its owner can enter (on Windows: an access list that
// grants its owner alone, inherited by what is made in it), and returns its
// path. Throws std::system_error naming the call and the path it tried.
[[nodiscard]] std::filesystem::path create_private_directory(const std::filesystem::path& parent,
                                                             std::string_view prefix);

// Creates the directory `path` (its parent must exist), readable by all and
// writable by its owner, unless something is there already. False, with
// errno set, on failure.
[[nodiscard]] bool create_directory_if_missing(const std::filesystem::path& path) noexcept;

}  // namespace os
