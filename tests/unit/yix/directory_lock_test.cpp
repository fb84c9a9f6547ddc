// The home's lock: exclusive while it is held, free again once its holder
// is gone.

#include "yix/directory_lock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "support/sandbox/temp_dir.hpp"

namespace {

// Two locks in one process stand for two runs: flock locks belong to open
// file descriptions, and each lock opens its own.
TEST(DirectoryLockTest, ASecondLockOnTheHomeWaitsOutItsBoundWhileTheFirstIsHeld) {
  const fixture::TempDir home;
  std::optional<yix::DirectoryLock> first;
  first.emplace(home.path(), std::chrono::milliseconds(20));
  EXPECT_THROW({ const yix::DirectoryLock second(home.path(), std::chrono::milliseconds(20)); }, yix::LockTimeout);
  first.reset();
  EXPECT_NO_THROW({ const yix::DirectoryLock after(home.path(), std::chrono::milliseconds(20)); });
}

}  // namespace
