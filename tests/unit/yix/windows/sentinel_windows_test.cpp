// Claims of concurrent threads on Windows: the os layer keeps a second
// thread of the process out of a lock the first holds, as another process
// is kept out by the named mutex, so exactly one claim wins here too.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "concurrent_claims.hpp"
#include "file_util.hpp"
#include "home_lock.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "yix/sentinel.hpp"

namespace sentinel_windows_test {
namespace {

namespace fs = std::filesystem;
using yix_test::write_bytes;

fs::path sentinel_in(const fs::path& home) { return home / yix::SENTINEL_FILE_NAME; }

// A thread waits for the lock inside the os layer, where no count of
// handles shows it, so the gate waits until every claim thread has started;
// the claims stay valid either way, only less searching. The threads are
// counted under a mutex: std::latch's wait, on mingw's libstdc++ 12 under
// wine and load, now and then missed the last count and held the gate shut
// for good.
class StartedCount {
 public:
  void count_up() {
    const std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  [[nodiscard]] bool wait_for(int count, std::chrono::seconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(SentinelTestOnWindows, ConcurrentClaimsHaveExactlyOneWinner) {
  for (const std::string_view recorded_before : yix_test::RECORDED_BEFORE) {
    const fixture::TempDir home;
    if (!recorded_before.empty()) {
      ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded_before));
    }
    yix_test::ClaimCount count;
    StartedCount started;
    std::vector<std::jthread> threads;
    {
      const yix_test::HeldLock gate(home.path());
      for (int i = 0; i < yix_test::CLAIM_COUNT; ++i) {
        threads.emplace_back([&] {
          started.count_up();
          yix_test::claim_counted(home.path(), count);
        });
      }
      EXPECT_TRUE(started.wait_for(yix_test::CLAIM_COUNT, yix_test::CLAIM_WAIT)) << "not every claim thread started";
    }  // the gate opens
    threads.clear();
    yix_test::expect_one_winner(home.path(), count, recorded_before);
  }
}

}  // namespace
}  // namespace sentinel_windows_test
