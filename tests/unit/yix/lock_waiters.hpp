#pragma once
// Seeing who waits for a flock: the concurrency tests hold the lock that
// yix takes on the plugin home, let every run pile up behind it, and only
// then let go, so that the runs really meet at the claim instead of
// trickling in one after another as slow process start-up would have them.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace yix_test {

// How many lock requests are blocked on the inode of `path`, as /proc/locks
// shows them ("N: -> FLOCK  ADVISORY  WRITE pid maj:min:inode start end").
[[nodiscard]] inline int blocked_flock_waiters(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  const std::string inode_field = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  int waiters = 0;
  for (std::string line; std::getline(locks, line);) {
    if (line.find(" -> FLOCK ") != std::string::npos && line.find(inode_field) != std::string::npos) ++waiters;
  }
  return waiters;
}

// Waits until `count` requests are blocked on `path`. The deadline only
// keeps a broken build from hanging the suite; returns false when it passes.
[[nodiscard]] inline bool wait_for_flock_waiters(const std::filesystem::path& path, int count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (blocked_flock_waiters(path) < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace yix_test
