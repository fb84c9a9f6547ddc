// run_hook_check_under where an address-space limit (RLIMIT_AS, measured
// from /proc) is enforced: the capture of a flooding hook cannot grow, and
// the test must end with an error saying so, never judge an empty capture.

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "harness/assertions.hpp"
#include "support/hook/launcher.hpp"
#include "support/hook/run_hook_check.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/linux/address_space.hpp"
#include "test_only/scoped_env.hpp"

namespace hook_run_memory_test {
namespace {

namespace fs = std::filesystem;
using unit_test::ScopedEnv;

// The exit codes of the forked check.
constexpr int ERROR_WITH_MESSAGE = 3;
constexpr int RETURNED = 4;
constexpr int FAILED = 5;
constexpr int OTHER_ERROR = 6;

[[noreturn, maybe_unused]] void check_under_address_space_limit(const fs::path& home) {
  const std::size_t ceiling = unit_test::address_space_in_use() + (std::size_t{64} << 20);
  const rlimit limit{ceiling, ceiling};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(1);
  fixture::HookCheckConditions conditions;
  conditions.capture_limit = std::size_t{1} << 30;
  try {
    (void)fixture::run_hook_check_under(conditions, home, "");
  } catch (const harness::TestError& error) {
    std::_Exit(error.message() == "yix hook-check output could not be kept: out of memory (std::bad_alloc)"
                   ? ERROR_WITH_MESSAGE
                   : OTHER_ERROR);
  } catch (const harness::AssertionFailure&) {
    std::_Exit(FAILED);
  }
  std::_Exit(RETURNED);
}

TEST(RunHookCheckUnderOnLinux, CaptureThatCannotGrowEndsTheTestWithAnError) {
#ifdef QOR_NO_ADDRESS_SPACE_LIMIT
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit leaves";
#else
  const fixture::TempDir home;
  // child_double in yix's place, started directly, flooding both streams.
  const ScopedEnv binary("QOR_BIN_EXE_yix", CHILD_DOUBLE_PATH);
  const ScopedEnv launcher(fixture::launcher_variable_name(), std::nullopt);
  const ScopedEnv actions("CHILD_DOUBLE_ACTIONS", "flood=256");
  // Forked without a new exec, so that the home stays this process's to
  // remove; nothing else runs on another thread here.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(check_under_address_space_limit(home.path()), testing::ExitedWithCode(ERROR_WITH_MESSAGE), "");
#endif
}

}  // namespace
}  // namespace hook_run_memory_test
