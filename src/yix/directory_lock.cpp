#include "yix/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

namespace yix {

DirectoryLock::DirectoryLock(const std::filesystem::path& directory)
    : fd_(retry_on_eintr([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); })) {
  if (!fd_.valid()) throw system_error_from_errno("open directory " + directory.string());
  if (retry_on_eintr([&] { return ::flock(fd_.get(), LOCK_EX); }) != 0) {
    throw system_error_from_errno("lock directory " + directory.string());
  }
}

}  // namespace yix
