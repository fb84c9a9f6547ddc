// os::name_current_thread: a thread bears the name it gave itself, where the
// system names threads, which a build with the Linux calls, macOS and
// Windows (10 and later, and wine) do.

#include "os/thread_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

namespace thread_name_test {
namespace {

#if defined(__APPLE__) || defined(_WIN32)
constexpr bool NAMES_THREADS = true;
#else
constexpr bool NAMES_THREADS = QOR_LINUX_FAST_PATHS == 1;
#endif

// The name a new thread bears after naming itself `name`.
std::optional<std::string> name_taken(const std::string& name) {
  std::optional<std::string> taken;
  std::thread([&] {
    os::name_current_thread(name);
    taken = os::current_thread_name();
  }).join();
  return taken;
}

TEST(ThreadNameTest, ThreadsAreNamedWhereTheSystemCan) { EXPECT_EQ(os::can_name_threads(), NAMES_THREADS); }

TEST(ThreadNameTest, AThreadBearsTheNameItGaveItself) {
  EXPECT_EQ(name_taken("worker-7"), NAMES_THREADS ? std::optional<std::string>("worker-7") : std::nullopt);
}

// Linux refuses a name past its 15 bytes whole; the first ones are kept.
TEST(ThreadNameTest, ANameTooLongKeepsItsFirstBytes) {
  const std::optional<std::string> taken = name_taken(std::string(100, 'n'));
  if (!NAMES_THREADS) {
    EXPECT_EQ(taken, std::nullopt);
    return;
  }
  ASSERT_TRUE(taken.has_value());
  EXPECT_GE(taken->size(), 15U);
  EXPECT_EQ(*taken, std::string(taken->size(), 'n'));
}

}  // namespace
}  // namespace thread_name_test
