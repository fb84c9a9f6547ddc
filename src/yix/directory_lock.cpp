/*
 * Opens the directory and takes a blocking exclusive flock on that descriptor, repeating either
 * call when a signal interrupts it.
 */
#include "yix/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

namespace yix {

DirectoryLock::DirectoryLock(const std::filesystem::path& directory)
    : fd_(posix::retry_on_eintr([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); })) {
  if (!fd_.valid()) throw posix::os_error(errno, "open directory " + directory.string());
  // If this throws, fd_ is already constructed, so its destructor still runs.
  if (posix::retry_on_eintr([&] { return ::flock(fd_.get(), LOCK_EX); }) != 0) {
    throw posix::os_error(errno, "lock directory " + directory.string());
  }
}

}  // namespace yix
