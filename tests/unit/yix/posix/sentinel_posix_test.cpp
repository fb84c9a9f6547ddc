// The sentinel's claim where only POSIX can try it: a symbolic link any
// user may plant in its place, and claims of concurrent threads meeting at
// flock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "file_util.hpp"
#include "home_lock.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "yix/sentinel.hpp"

namespace sentinel_posix_test {
namespace {

namespace fs = std::filesystem;
using yix::Claim;
using yix_test::read_bytes;
using yix_test::write_bytes;

fs::path sentinel_in(const fs::path& home) { return home / yix::SENTINEL_FILE_NAME; }

TEST(SentinelTestOnPosix, PlantedSymlinkIsReplacedNotFollowed) {
  const fixture::TempDir home;
  const fs::path target = home.path() / "target.txt";
  ASSERT_TRUE(write_bytes(target, R"({"version":"1.0.0"})"));
  fs::create_symlink(target, sentinel_in(home.path()));

  EXPECT_EQ(yix::claim_sentinel(home.path(), "9.9.9"), Claim::claimed);

  EXPECT_FALSE(fs::is_symlink(sentinel_in(home.path())));
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":"9.9.9"})");
  EXPECT_EQ(read_bytes(target), R"({"version":"1.0.0"})");
}

// Threads of one process stand in for concurrent runs here: flock locks
// belong to open file descriptions, and each claim opens its own. The test
// holds the home's lock until every claim has come for it, so that all of
// them have found no matching sentinel before any can write one. The claims
// then take the lock one after another, the last after all the others'
// writes: yix's own bound on the wait, meant for one run behind another,
// could run out on a loaded machine, so each claim waits up to CLAIM_WAIT,
// and one that throws anyway fails the test rather than the whole program.
constexpr std::chrono::seconds CLAIM_WAIT{30};

TEST(SentinelTestOnPosix, ConcurrentClaimsHaveExactlyOneWinner) {
  constexpr int claim_count = 16;
  for (const char* recorded_before : {"", R"({"version":"1.0.0"})"}) {
    const fixture::TempDir home;
    if (*recorded_before != '\0') {
      ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded_before));
    }
    std::atomic<int> winners{0};
    std::atomic<int> failed_claims{0};
    std::vector<std::jthread> threads;
    {
      const yix_test::HeldLock gate(home.path());
      for (int i = 0; i < claim_count; ++i) {
        threads.emplace_back([&] {
          try {
            if (yix::claim_sentinel(home.path(), "9.9.9", CLAIM_WAIT) == Claim::claimed) ++winners;
          } catch (const std::exception&) {
            ++failed_claims;
          }
        });
      }
      // The gate's own descriptor and one per claim.
      EXPECT_TRUE(gate.wait_for_waiters(claim_count + 1, std::chrono::milliseconds(1000), std::chrono::seconds(30)));
    }  // the gate opens
    threads.clear();
    EXPECT_EQ(failed_claims.load(), 0) << "recorded before: " << recorded_before;
    EXPECT_EQ(winners.load(), 1) << "recorded before: " << recorded_before;
    EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":"9.9.9"})");
  }
}

}  // namespace
}  // namespace sentinel_posix_test
