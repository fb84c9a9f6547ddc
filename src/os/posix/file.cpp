#include "os/file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/system_call.hpp"

namespace os {

UniqueFd open_for_writing(const std::filesystem::path& path, WriteMode mode) noexcept {
  // O_NONBLOCK: a FIFO there would otherwise hold the open until a reader came.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (mode == WriteMode::append ? O_APPEND : 0);
  return UniqueFd(retry_on_eintr([&] { return ::open(path.c_str(), flags, 0666); }));
}

std::optional<bool> is_regular_file(int fd) noexcept {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return S_ISREG(info.st_mode);
}

bool truncate_to_empty(int fd) noexcept {
  return retry_on_eintr([&] { return ::ftruncate(fd, 0); }) == 0;
}

bool remove_file(const std::filesystem::path& path) noexcept { return ::unlink(path.c_str()) == 0; }

std::filesystem::path create_private_directory(const std::filesystem::path& parent, std::string_view prefix) {
  // mkdtemp tries new names itself until one is free, and creates the
  // directory with mode 0700.
  std::string name = (parent / prefix).string() + "XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) throw os_error(errno, "mkdtemp " + name);
  return name;
}

bool create_directory_if_missing(const std::filesystem::path& path) noexcept {
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace os
