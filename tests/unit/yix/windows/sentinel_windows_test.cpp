// Claims of concurrent threads on Windows: the os layer keeps a second
// thread of the process out of a lock the first holds, as another process
// is kept out by the named mutex, so exactly one claim wins here too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "file_util.hpp"
#include "home_lock.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "yix/sentinel.hpp"

namespace sentinel_windows_test {
namespace {

namespace fs = std::filesystem;
using yix::Claim;
using yix_test::read_bytes;
using yix_test::write_bytes;

fs::path sentinel_in(const fs::path& home) { return home / yix::SENTINEL_FILE_NAME; }

// The test holds the home's lock until every thread is on its way to the
// claim. A thread waits for the lock inside the os layer, where no count of
// handles shows it, so the gate cannot tell when all have come; the claims
// stay valid either way, only less searching. The claims then take the lock
// one after another, the last after all the others' writes: yix's own bound
// on the wait, meant for one run behind another, runs out under wine on a
// loaded machine, so each claim waits up to CLAIM_WAIT, and one that throws
// anyway fails the test rather than the whole program. The gate counts the
// threads that have started under a mutex: std::latch's wait, on mingw's
// libstdc++ 12 under wine and load, now and then missed the last count and
// held the gate shut for good.
constexpr std::chrono::seconds CLAIM_WAIT{30};

// How many claim threads have started, and a wait for all of them, bounded.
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
  constexpr int claim_count = 16;
  for (const char* recorded_before : {"", R"({"version":"1.0.0"})"}) {
    const fixture::TempDir home;
    if (*recorded_before != '\0') {
      ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded_before));
    }
    std::atomic<int> winners{0};
    std::atomic<int> failed_claims{0};
    StartedCount started;
    std::vector<std::jthread> threads;
    {
      const yix_test::HeldLock gate(home.path());
      for (int i = 0; i < claim_count; ++i) {
        threads.emplace_back([&] {
          started.count_up();
          try {
            if (yix::claim_sentinel(home.path(), "9.9.9", CLAIM_WAIT) == Claim::claimed) ++winners;
          } catch (const std::exception&) {
            ++failed_claims;
          }
        });
      }
      EXPECT_TRUE(started.wait_for(claim_count, CLAIM_WAIT)) << "not every claim thread started";
    }  // the gate opens
    threads.clear();
    EXPECT_EQ(failed_claims.load(), 0) << "recorded before: " << recorded_before;
    EXPECT_EQ(winners.load(), 1) << "recorded before: " << recorded_before;
    EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":"9.9.9"})");
  }
}

}  // namespace
}  // namespace sentinel_windows_test
