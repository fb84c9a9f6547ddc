// Claims of concurrent threads on Windows: the os layer keeps a second
// thread of the process out of a lock the first holds, as another process
// is kept out by the named mutex, so exactly one claim wins here too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <latch>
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
// anyway fails the test rather than the whole program.
constexpr std::chrono::seconds CLAIM_WAIT{30};

TEST(SentinelTestOnWindows, ConcurrentClaimsHaveExactlyOneWinner) {
  constexpr int claim_count = 16;
  for (const char* recorded_before : {"", R"({"version":"1.0.0"})"}) {
    const fixture::TempDir home;
    if (*recorded_before != '\0') {
      ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded_before));
    }
    std::atomic<int> winners{0};
    std::atomic<int> failed_claims{0};
    std::latch started(claim_count);
    std::vector<std::jthread> threads;
    {
      const yix_test::HeldLock gate(home.path());
      for (int i = 0; i < claim_count; ++i) {
        threads.emplace_back([&] {
          started.count_down();
          try {
            if (yix::claim_sentinel(home.path(), "9.9.9", CLAIM_WAIT) == Claim::claimed) ++winners;
          } catch (const std::exception&) {
            ++failed_claims;
          }
        });
      }
      started.wait();
    }  // the gate opens
    threads.clear();
    EXPECT_EQ(failed_claims.load(), 0) << "recorded before: " << recorded_before;
    EXPECT_EQ(winners.load(), 1) << "recorded before: " << recorded_before;
    EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":"9.9.9"})");
  }
}

}  // namespace
}  // namespace sentinel_windows_test
