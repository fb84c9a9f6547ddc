// The home's lock: exclusive while it is held, free again once its holder
// is gone.

#include "os/directory_lock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "os_test_util.hpp"

namespace {

// Two locks in one process stand for two runs: flock locks belong to open
// file descriptions, and each lock opens its own.
TEST(DirectoryLockTest, ASecondLockOnTheHomeWaitsOutItsBoundWhileTheFirstIsHeld) {
  const os_test::ScratchDir home;
  std::optional<os::DirectoryLock> first;
  first.emplace(home.path(), std::chrono::milliseconds(20));
  EXPECT_THROW({ const os::DirectoryLock second(home.path(), std::chrono::milliseconds(20)); }, os::LockTimeout);
  first.reset();
  EXPECT_NO_THROW({ const os::DirectoryLock after(home.path(), std::chrono::milliseconds(20)); });
}

}  // namespace
