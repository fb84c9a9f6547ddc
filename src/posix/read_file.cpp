/*
 * Reads a file chunk by chunk until read() returns 0, never asking for its size beforehand.
 */
#include "posix/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"

namespace posix {

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  const UniqueFd file(retry_on_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!file.valid()) return std::nullopt;
  std::string content;
  std::array<char, 4096> chunk;
  for (;;) {
    const ssize_t got = retry_on_eintr([&] { return ::read(file.get(), chunk.data(), chunk.size()); });
    if (got < 0) return std::nullopt;  // EISDIR for a directory lands here
    if (got == 0) return content;
    content.append(chunk.data(), static_cast<std::size_t>(got));
    // Checked after the append, so `content` can exceed the limit by up to 4096 bytes before it is
    // dropped; exactly `max_bytes` still passes.
    if (content.size() > max_bytes) return std::nullopt;
  }
}

}  // namespace posix
