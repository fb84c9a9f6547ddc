#pragma once
// Holding the plugin home's lock from a test, as another yix would, and
// seeing who comes for it: every run that finds no matching sentinel takes
// a way into the lock (on POSIX an open descriptor of the home, on Windows
// a handle to the home's mutex) and holds it while it waits. The
// concurrency tests hold the lock, let every run pile up behind it, and only
// then let go, so that the runs really meet at the claim instead of
// trickling in one after another as slow process start-up would have them.

#include <chrono>
#include <filesystem>
#include <memory>

namespace yix_test {

// The home's lock, taken at once or thrown, until destroyed or released.
// On POSIX flock(LOCK_EX) on the home, written with the bare calls,
// independently of yix's os::DirectoryLock; on Windows, which has no lock
// on a directory, the os layer's named mutex itself, the one every yix run
// waits for.
class [[nodiscard]] HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& directory);
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  HeldLock(HeldLock&&) = delete;
  HeldLock& operator=(HeldLock&&) = delete;
  ~HeldLock();

  // Lets go before the end of the scope. On Windows, by the thread that
  // took it.
  void release() noexcept;

  // Waits until at least `count` ways into the lock are held, this one's
  // own among them, for at most `budget` after the first other one shows
  // up (the waiters give up after their own bound, which this must stay
  // well below) and `first_budget` before that. Returns whether all came;
  // the tests stay valid either way, only less searching. Only other
  // processes show on Windows: a thread of this one waits inside the os
  // layer before it opens the mutex.
  [[nodiscard]] bool wait_for_waiters(int count, std::chrono::milliseconds budget,
                                      std::chrono::seconds first_budget) const;

 private:
  // How many ways into the lock, in any process, are held now: the
  // platform's count. A process whose descriptors cannot be read is
  // skipped.
  [[nodiscard]] int ways_in() const;

  struct Hold;
  std::filesystem::path directory_;
  std::unique_ptr<Hold> hold_;
};

}  // namespace yix_test
