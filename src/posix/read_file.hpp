#pragma once
// Reading a whole, small file.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace posix {

// The whole content of `path`, resuming after interruptions; nothing when it
// cannot be opened or read (a directory included) or holds more than
// `max_bytes`.
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& path,
                                                   std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

}  // namespace posix
