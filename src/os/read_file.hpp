#pragma once
// Reading a whole, small file that someone else may have planted.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace os {

// The whole content of the regular file at `path` (links followed), resuming
// after interruptions. Nothing when it cannot be opened or read, when it is
// anything but a regular file (a directory, a FIFO, a device such as
// /dev/zero, a socket), or when it holds more than `max_bytes`. Never blocks
// on a FIFO or a device: the file is opened non-blocking and its type is
// checked on the open descriptor, so a file swapped in between cannot slip
// through. Reads at most `max_bytes` + 1 bytes.
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace os
