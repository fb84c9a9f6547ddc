#pragma once
// Holding the plugin home's lock from a test, as another yix would, and
// seeing who comes for it: every run that finds no matching sentinel opens
// the home and holds it open while it waits for the lock. The concurrency
// tests hold the lock, let every run pile up behind it, and only then let
// go, so that the runs really meet at the claim instead of trickling in one
// after another as slow process start-up would have them.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace yix_test {

// flock(LOCK_EX) on `directory`, taken at once or thrown, until destroyed.
// Written with the bare calls, independently of yix's DirectoryLock.
class [[nodiscard]] HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& directory)
      : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    os::check_errno(fd_.get(), "open " + directory.string());
    os::check_errno(::flock(fd_.get(), LOCK_EX | LOCK_NB), "flock " + directory.string());
  }
  // Lets go before the end of the scope.
  void release() noexcept { fd_.reset(); }

 private:
  os::UniqueFd fd_;
};

// How many open descriptors, in any process, refer to `directory`: the
// runs that wait for its lock each hold one while they wait. (inotify's
// IN_OPEN would coalesce identical events and undercount.) A process whose
// descriptors cannot be read is skipped.
[[nodiscard]] inline int open_descriptors_of(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  int count = 0;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code listing_error;
    for (const auto& fd : fs::directory_iterator(process.path() / "fd", listing_error)) {
      std::error_code link_error;
      if (fs::read_symlink(fd.path(), link_error) == directory) ++count;
    }
  }
  return count;
}

// Waits until at least `count` descriptors refer to `directory`, for at
// most `budget` after the first one shows up (the waiters give up after
// their own bound, which this must stay well below) and `first_budget`
// before that. Returns whether all came; the tests stay valid either way,
// only less searching.
[[nodiscard]] inline bool wait_for_waiters(const std::filesystem::path& directory, int count,
                                           std::chrono::milliseconds budget, std::chrono::seconds first_budget) {
  auto deadline = std::chrono::steady_clock::now() + first_budget;
  bool any = false;
  for (;;) {
    const int found = open_descriptors_of(directory);
    if (found >= count) return true;
    if (!any && found > 0) {
      any = true;
      deadline = std::chrono::steady_clock::now() + budget;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace yix_test
