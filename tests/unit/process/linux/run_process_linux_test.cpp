// The process runner where only Linux can show it: a deadline that holds
// while the output never pauses (vmsplice and a pipe made larger keep the
// pipe from ever running dry), and a capture that cannot grow under an
// enforced address-space limit (RLIMIT_AS, measured from /proc).

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>

#include <gtest/gtest.h>

#include "support/process/run_process.hpp"
#include "test_only/linux/address_space.hpp"
#include "test_only/outer_bound.hpp"
#include "unit/process/child_double_command.hpp"

namespace run_process_linux_test {
namespace {

using fixture::process::RunOptions;
using fixture::process::RunStopped;
using fixture::process::StopReason;
using process_test::child_double;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Several processes of the child write without a pause into a pipe that
// holds more than the runner takes in one round, so that the pipe is never
// found empty: the deadline still ends the run, soon after it passes. (A
// pipe that runs dry now and then lets poll() report the deadline by
// itself.) The writers stop on their own long after the deadline, so that a
// run that misses its deadline still ends.
TEST(RunProcessOnLinux, DeadlineHoldsWhenOutputNeverPauses) {
  if (QOR_LINUX_FAST_PATHS == 0) GTEST_SKIP() << "built without Linux's fast paths, which size the child's pipe";
  constexpr milliseconds limit{300};
  constexpr milliseconds margin{250};
  RunOptions options;
  options.capture_limit = 4096;
  options.stop = {Clock::now() + limit, -1};
  const auto started = Clock::now();
  std::optional<RunStopped> stopped;
  try {
    (void)fixture::process::run_process(child_double("pipe_size=1048576 copies=16 stream_for=5000"), options);
  } catch (const RunStopped& error) {
    stopped = error;
  }
  const auto took = Clock::now() - started;
  ASSERT_TRUE(stopped.has_value()) << "the run ended by itself, after "
                                   << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
  EXPECT_EQ(stopped->reason(), StopReason::deadline);
  EXPECT_LT(took, limit + margin) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
}

// Under an address-space limit the capture cannot grow to its bound: the run
// must end in std::bad_alloc, not in an empty or shortened capture.

constexpr int BAD_ALLOC_EXIT = 3;
constexpr int CAPTURED_EXIT = 4;

using unit_test::address_space_in_use;

[[noreturn, maybe_unused]] void capture_under_address_space_limit() {
  // Measured once: a soft limit above the hard one would be refused.
  const std::size_t ceiling = address_space_in_use() + (std::size_t{64} << 20);
  const rlimit limit{ceiling, ceiling};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(1);
  RunOptions options;
  options.capture_limit = std::size_t{1} << 30;
  options.stop = {Clock::now() + unit_test::OUTER_BOUND, -1};
  try {
    (void)fixture::process::run_process(child_double("flood=256"), options);
  } catch (const std::bad_alloc&) {
    std::_Exit(BAD_ALLOC_EXIT);
  }
  std::_Exit(CAPTURED_EXIT);
}

TEST(RunProcessOnLinuxDeathTest, CaptureThatCannotGrowIsAnError) {
#ifdef QOR_NO_ADDRESS_SPACE_LIMIT
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit leaves";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(capture_under_address_space_limit(), testing::ExitedWithCode(BAD_ALLOC_EXIT), "");
#endif
}

}  // namespace
}  // namespace run_process_linux_test
