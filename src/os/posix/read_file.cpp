#include "os/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace os {

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const UniqueFd file(retry_on_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
  if (!file.valid()) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

  std::string content;
  std::array<char, 4096> chunk;
  for (;;) {
    // One byte past the bound is enough to know the file is too large.
    const std::size_t room = max_bytes - content.size();
    const std::size_t wanted = room < chunk.size() ? room + 1 : chunk.size();
    const ssize_t got = retry_on_eintr([&] { return ::read(file.get(), chunk.data(), wanted); });
    if (got < 0) return std::nullopt;
    if (got == 0) return content;
    content.append(chunk.data(), static_cast<std::size_t>(got));
    if (content.size() > max_bytes) return std::nullopt;
  }
}

}  // namespace os
