// The home's lock on POSIX: flock on the directory itself, as yix takes it,
// and the waiters counted by their open descriptors of the home.

#include "home_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace yix_test {

struct HeldLock::Hold {
  os::UniqueFd fd;
};

HeldLock::HeldLock(const std::filesystem::path& directory)
    : directory_(directory),
      hold_(std::make_unique<Hold>(os::UniqueFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)))) {
  os::check_errno(hold_->fd.get(), "open " + directory.string());
  os::check_errno(::flock(hold_->fd.get(), LOCK_EX | LOCK_NB), "flock " + directory.string());
}

HeldLock::~HeldLock() = default;

void HeldLock::release() noexcept { hold_->fd.reset(); }

// The open descriptors of the home in every process, this one's own among
// them. (inotify's IN_OPEN would coalesce identical events and
// undercount.)
int HeldLock::ways_in() const {
  namespace fs = std::filesystem;
  int count = 0;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code listing_error;
    for (const auto& fd : fs::directory_iterator(process.path() / "fd", listing_error)) {
      std::error_code link_error;
      if (fs::read_symlink(fd.path(), link_error) == directory_) ++count;
    }
  }
  return count;
}

}  // namespace yix_test
