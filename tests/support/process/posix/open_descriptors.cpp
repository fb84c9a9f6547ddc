/*
 * Finds what a child would inherit in two stages: collect the numbers of the open descriptors,
 * then drop the standard streams and those marked close-on-exec. The directory listing is tried
 * first, and probing with fcntl takes over when the listing fails or proves incomplete. Both ways
 * of collecting return marked descriptors too.
 */
#include "support/process/posix/open_descriptors.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

namespace fixture::process {

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

std::optional<int> descriptor_number(const char* name) {
  int number = -1;
  const char* const end = name + std::strlen(name);
  const auto [stop, error] = std::from_chars(name, end, number);
  // The whole name must parse: "12" gives 12, while "12a" stops early and is refused.
  if (error != std::errc() || stop != end || name == end) return std::nullopt;
  return number;
}

int probe_limit() {
  const long limit = ::sysconf(_SC_OPEN_MAX);
  // sysconf returns -1 both for no limit and for an error; either way the cap applies.
  if (limit < 0 || limit > MOST_DESCRIPTORS_PROBED) return MOST_DESCRIPTORS_PROBED;
  return static_cast<int>(limit);
}

}  // namespace

std::optional<std::vector<int>> descriptors_listed_in_dev_fd() {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir("/dev/fd"));
  if (!directory) return std::nullopt;
  const int own = ::dirfd(directory.get());
  bool lists_own = false;
  std::vector<int> numbers;
  for (;;) {
    // readdir returns null at the end and on failure alike; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) return std::nullopt;
      break;
    }
    const std::optional<int> number = descriptor_number(entry->d_name);
    if (!number) continue;  // "." and ".."
    if (*number == own) {
      lists_own = true;
    } else {
      numbers.push_back(*number);
    }
  }
  // A listing without the descriptor it is read through is not this
  // process's whole table.
  if (!lists_own) return std::nullopt;
  return numbers;
}

std::vector<int> descriptors_found_by_probing(int limit) {
  std::vector<int> numbers;
  for (int fd = 0; fd < limit; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) numbers.push_back(fd);
  }
  return numbers;
}

std::vector<int> inheritable_descriptors() {
  std::optional<std::vector<int>> open = descriptors_listed_in_dev_fd();
  if (!open) open = descriptors_found_by_probing(probe_limit());
  std::erase_if(*open, [](int fd) {
    if (fd <= 2) return true;
    const int flags = ::fcntl(fd, F_GETFD);
    // A number that fcntl refuses is not open now, so the child has nothing to close.
    return flags == -1 || (flags & FD_CLOEXEC) != 0;
  });
  return std::move(*open);
}

}  // namespace fixture::process
