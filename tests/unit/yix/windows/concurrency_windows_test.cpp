// The sentinel replaced while another process reads it, on Windows, where a
// rename over a file fails while anyone holds it open (sharing deletion, as
// yix's own readers do, lets the holder's name go only once it closes the
// file). Readers hold it for a moment: the replacement tries again within a
// bound and succeeds once they let go; a reader that keeps it past the
// bound costs one warning, never a hang or a failing hook.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>

#include "file_util.hpp"
#include "os/windows/unique_handle.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace concurrency_windows_test {
namespace {

namespace fs = std::filesystem;
using yix_test::ChildResult;
using yix_test::MAIN_RECORD;
using yix_test::sentinel_in;

constexpr const char* RECORDED_9_9_8 = R"({"version":"9.9.8"})";

// The file open for reading, shared as `share` says, as another process
// would hold it.
os::UniqueHandle open_reading(const fs::path& path, DWORD share) {
  return os::UniqueHandle(
      CreateFileW(path.wstring().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// yix's own reading: shared for reading, writing and deletion.
constexpr DWORD SHARED_AS_YIX_SHARES = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether the run has written its temporary sentinel, which it renames
// over the sentinel next.
bool temporary_written(const fs::path& home) {
  for (const std::string& name : yix_test::entry_names(home)) {
    if (name.starts_with(".last-seen-version.json.")) return true;
  }
  return false;
}

// The reader lets go once the run has come to the rename, so that the
// first rename fails and a later one succeeds.
TEST(SentinelReplacedTestOnWindows, OnceAReaderLetsGoWithinTheRetries) {
  const fixture::TempDir home;
  ASSERT_TRUE(yix_test::write_bytes(sentinel_in(home.path()), RECORDED_9_9_8));
  os::UniqueHandle reader = open_reading(sentinel_in(home.path()), SHARED_AS_YIX_SHARES);
  ASSERT_TRUE(reader.valid()) << GetLastError();

  std::future<ChildResult> running =
      std::async(std::launch::async, [&] { return yix_test::run_yix_hook_check(home.path(), MAIN_RECORD); });
  while (!temporary_written(home.path()) &&
         running.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
  }
  reader.reset();
  const ChildResult run = running.get();

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(yix_test::emitted(run)) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(yix_test::read_bytes(sentinel_in(home.path())), yix_test::RECORDED_9_9_9);
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{"last-seen-version.json"}) << "no temporary left";
}

TEST(SentinelReplacedTestOnWindows, NotWhileAReaderKeepsItPastTheRetries) {
  const fixture::TempDir home;
  ASSERT_TRUE(yix_test::write_bytes(sentinel_in(home.path()), RECORDED_9_9_8));
  const os::UniqueHandle reader = open_reading(sentinel_in(home.path()), SHARED_AS_YIX_SHARES);
  ASSERT_TRUE(reader.valid()) << GetLastError();

  const ChildResult run = yix_test::run_yix_hook_check(home.path(), MAIN_RECORD);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(yix_test::is_one_warning_line(run.err));
  EXPECT_NE(run.err.find("kept it open throughout"), std::string::npos) << run.err;
  EXPECT_EQ(yix_test::read_bytes(sentinel_in(home.path())), RECORDED_9_9_8);
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{"last-seen-version.json"}) << "no temporary left";
}

}  // namespace
}  // namespace concurrency_windows_test
