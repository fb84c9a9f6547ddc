#pragma once
// What a path names, asked without opening it: its kind, which file it is,
// and for a device which device.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace os {

enum class FileKind { regular, directory, symbolic_link, fifo, socket, character_device, block_device, other };

struct FileStatus {
  FileKind kind = FileKind::other;
  // Together they tell one file from another, whatever path leads to it.
  std::uint64_t file_system = 0;
  std::uint64_t file = 0;
  // For a device, which one: the same for every node that leads to it.
  std::uint64_t device = 0;
};

// The status of what `path` leads to, links followed. Nothing, with errno
// set, when it cannot be asked (nothing there, no permission).
[[nodiscard]] std::optional<FileStatus> file_status(const std::filesystem::path& path) noexcept;

// The same for `path` itself: a symbolic link there is not followed.
[[nodiscard]] std::optional<FileStatus> link_status(const std::filesystem::path& path) noexcept;

}  // namespace os
