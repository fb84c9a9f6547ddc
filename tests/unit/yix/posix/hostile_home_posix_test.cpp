// The built yix in homes that only POSIX can make: a FIFO or a link where
// the home or the sentinel should be, a umask, a version that is not
// UTF-8, a file-size limit, a home without write permission for an
// unprivileged user.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "file_util.hpp"
#include "hostile_home_checks.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace hostile_home_posix_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using yix_test::ChildResult;
using yix_test::emitted;
using yix_test::is_one_warning_line;
using yix_test::MAIN_RECORD;
using yix_test::RECORDED_9_9_9;
using yix_test::sentinel_in;
using yix_test::StrangeSentinelCase;
using yix_test::UnusableHomeCase;
using yix_test::write_bytes;

void make_fifo(const fs::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
}

// The first two hang a hook that opens the home without O_DIRECTORY or the
// sentinel blocking; all of them defeat root, which the test machine often
// is.
class UnusableHomeTestOnPosix : public testing::TestWithParam<UnusableHomeCase> {};

TEST_P(UnusableHomeTestOnPosix, GivesSilenceAndOneWarningWithoutHanging) { yix_test::check_unusable_home(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Homes, UnusableHomeTestOnPosix,
                         testing::Values(UnusableHomeCase{"fifo",
                                                          [](const fs::path& root) {
                                                            make_fifo(root / "home");
                                                            return root / "home";
                                                          }},
                                         UnusableHomeCase{"link_to_fifo",
                                                          [](const fs::path& root) {
                                                            make_fifo(root / "fifo");
                                                            fs::create_symlink(root / "fifo", root / "home");
                                                            return root / "home";
                                                          }},
                                         UnusableHomeCase{"dangling_link",
                                                          [](const fs::path& root) {
                                                            fs::create_symlink(root / "gone", root / "home");
                                                            return root / "home";
                                                          }}),
                         unit_test::ByLabel());

// A FIFO with no writer and /dev/zero must not block the read.
class StrangeSentinelTestOnPosix : public testing::TestWithParam<StrangeSentinelCase> {};

TEST_P(StrangeSentinelTestOnPosix, ReadsAsAbsentAndIsReplaced) { yix_test::check_strange_sentinel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Sentinels, StrangeSentinelTestOnPosix,
    testing::Values(StrangeSentinelCase{"fifo", [](const fs::path& home) { make_fifo(sentinel_in(home)); }},
                    StrangeSentinelCase{"link_to_fifo",
                                        [](const fs::path& home) {
                                          make_fifo(home / "fifo");
                                          fs::create_symlink(home / "fifo", sentinel_in(home));
                                        }},
                    StrangeSentinelCase{
                        "link_to_dev_zero",
                        [](const fs::path& home) { fs::create_symlink("/dev/zero", sentinel_in(home)); }}),
    unit_test::ByLabel());

// The sentinel gets the mode that any file the user creates gets: 0666 less
// the umask of the process that runs the hook.
struct UmaskCase {
  const char* label;
  const char* umask;
  fs::perms mode;
};

class SentinelModeTestOnPosix : public testing::TestWithParam<UmaskCase> {};

TEST_P(SentinelModeTestOnPosix, HonoursTheUmask) {
  const fixture::TempDir home;
  yix_test::ChildStreams streams;
  streams.input = std::string(MAIN_RECORD);
  const ChildResult run = yix_test::run_child(
      {"/bin/sh", "-c", "umask \"$0\" && exec \"$1\" hook-check", GetParam().umask, yix_test::yix_binary().string()},
      yix_test::hook_environment(home.path()), streams);
  ASSERT_TRUE(run.exited_with(0)) << run.status_text() << run.err;
  ASSERT_TRUE(emitted(run)) << run.err;
  EXPECT_EQ(fs::status(sentinel_in(home.path())).permissions(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Umasks, SentinelModeTestOnPosix,
    testing::Values(UmaskCase{"private_077", "077", fs::perms::owner_read | fs::perms::owner_write},
                    UmaskCase{"usual_022", "022",
                              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read},
                    UmaskCase{"group_002", "002",
                              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read}),
    unit_test::ByLabel());

// A version that is not UTF-8: only a POSIX environment holds bytes as
// they are (Windows' holds UTF-16, into which the runner cannot put them).
class VersionEdgeTestOnPosix : public testing::TestWithParam<yix_test::VersionEdgeCase> {};

TEST_P(VersionEdgeTestOnPosix, IsRecordedAndReadBackOrRefusedWithOneWarning) {
  yix_test::check_version_edge(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionEdgeTestOnPosix,
                         testing::Values(yix_test::VersionEdgeCase{"not_utf8", "9.\xFF.\x1B[31m", false,
                                                                   "not valid UTF-8"}),
                         unit_test::ByLabel());

// Under a file-size limit of nothing (ulimit -f 0) the sentinel cannot be
// written: a write error (EFBIG), not death by SIGXFSZ. Silence, one
// warning, exit 0, and nothing left in the home: the temporary sentinel is
// removed.
TEST(HostileHomeProcessTestOnPosix, FileSizeLimitGivesOneWarningAndLeavesNothing) {
#if defined(__SANITIZE_THREAD__)
  // The hook built with ThreadSanitizer still dies by SIGXFSZ though it
  // ignores the signal: the sanitizer's runtime handles signals in the
  // program's stead. The release and ASan builds run this test.
  GTEST_SKIP() << "ThreadSanitizer's runtime stands between yix and SIGXFSZ";
#endif
  const fixture::TempDir home;
  yix_test::ChildStreams streams;
  streams.input = std::string(MAIN_RECORD);
  const ChildResult run =
      yix_test::run_child({"/bin/sh", "-c", "ulimit -f 0 && exec \"$0\" hook-check", yix_test::yix_binary().string()},
                          yix_test::hook_environment(home.path()), streams);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(is_one_warning_line(run.err));
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{}) << "nothing may be left in the home";
}

// A home that is read-only by permission alone: as root the hook runs as the
// unprivileged user 65534 through setpriv. The first run must warn; a primed
// run in a home it may not even list reads its sentinel and stays quiet.
TEST(HostileHomeProcessTestOnPosix, HomeWithoutWritePermission) {
  const fixture::TempDir unwritable;
  const fixture::TempDir primed;
  ASSERT_TRUE(write_bytes(sentinel_in(primed.path()), RECORDED_9_9_9));
  fs::permissions(sentinel_in(primed.path()), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(unwritable.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Search permission only: the sentinel can be opened by name, the home
  // itself not (so a run that locked it would fail).
  fs::permissions(primed.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The build tree may lie below a directory the unprivileged user cannot
  // enter, so that user runs a copy from a directory it can.
  const fixture::TempDir copy_directory;
  fs::permissions(copy_directory.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  const fs::path yix_copy = copy_directory.path() / "yix";
  fs::copy_file(yix_test::yix_binary(), yix_copy);

  for (const fs::path& home : {unwritable.path(), primed.path()}) {
    std::vector<std::string> argv = {yix_copy.string(), "hook-check"};
    if (::geteuid() == 0) {
      argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    yix_test::ChildStreams streams;
    streams.input = std::string(MAIN_RECORD);
    const ChildResult run = yix_test::run_child(argv, yix_test::hook_environment(home), streams);
    ASSERT_TRUE(run.exited_with(0)) << run.status_text() << ": " << run.err;
    EXPECT_EQ(run.out, "");
    if (home == unwritable.path()) {
      EXPECT_TRUE(is_one_warning_line(run.err));
      EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
      EXPECT_TRUE(fs::is_empty(home));
    } else {
      EXPECT_EQ(run.err, "") << "a primed run must not need to open or write its home";
    }
  }
}

}  // namespace
}  // namespace hostile_home_posix_test
