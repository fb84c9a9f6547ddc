// A temporary home on Windows: under the system's temporary directory
// (GetTempPathW, which reads TMP first), whose path may hold spaces and
// letters beyond ASCII, and removed with what the test left in it.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/path_text.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/scoped_env.hpp"
#include "test_only/scratch_dir.hpp"

namespace fixture {
namespace temp_dir_windows_test {
namespace {

namespace fs = std::filesystem;

TEST(TempDirOnWindows, HomeUnderATemporaryDirectoryWithSpacesAndNonAsciiLetters) {
  const unit_test::ScratchDir scratch;
  const fs::path base = scratch.path() / fs::path(L"t\u00E9mp d\u00EFr \u00FC");
  fs::create_directory(base);
  const unit_test::ScopedEnv engine("TEST_TMPDIR", std::nullopt);
  const unit_test::ScopedEnv tmp("TMP", path_text(base));
  fs::path home;
  {
    const TempDir temporary;
    home = temporary.path();
    EXPECT_TRUE(fs::equivalent(home.parent_path(), base)) << path_text(home);
    EXPECT_TRUE(fs::is_directory(home));
    fs::create_directory(home / fs::path(L"\u00E4 sub"));
    std::ofstream(home / fs::path(L"\u00E4 sub") / fs::path(L"f\u00EFle")) << "x";
  }
  EXPECT_FALSE(fs::exists(home));
}

}  // namespace
}  // namespace temp_dir_windows_test
}  // namespace fixture
