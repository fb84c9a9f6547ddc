// The sentinel's claim where only POSIX can try it: a symbolic link any
// user may plant in its place, and claims of concurrent threads meeting at
// flock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "concurrent_claims.hpp"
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
// belong to open file descriptions, and each claim opens its own. The gate
// counts the descriptors open on the home.
TEST(SentinelTestOnPosix, ConcurrentClaimsHaveExactlyOneWinner) {
  for (const std::string_view recorded_before : yix_test::RECORDED_BEFORE) {
    const fixture::TempDir home;
    if (!recorded_before.empty()) {
      ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded_before));
    }
    yix_test::ClaimCount count;
    std::vector<std::jthread> threads;
    {
      const yix_test::HeldLock gate(home.path());
      for (int i = 0; i < yix_test::CLAIM_COUNT; ++i) {
        threads.emplace_back([&] { yix_test::claim_counted(home.path(), count); });
      }
      // The gate's own descriptor and one per claim.
      EXPECT_TRUE(
          gate.wait_for_waiters(yix_test::CLAIM_COUNT + 1, std::chrono::milliseconds(1000), std::chrono::seconds(30)));
    }  // the gate opens
    threads.clear();
    yix_test::expect_one_winner(home.path(), count, recorded_before);
  }
}

}  // namespace
}  // namespace sentinel_posix_test
