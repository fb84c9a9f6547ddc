// The built yix in homes that are not what they should be: a home that is
// not a directory, a sentinel that is not a regular file or is too large, a
// home it may not write, a version too long or not text. None may hang it,
// fail it or make it write outside its own file; each is silence with one
// warning line, or a primer over a sentinel that reads as absent.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "file_util.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using yix_test::ChildResult;
using yix_test::emitted;
using yix_test::is_one_warning_line;
using yix_test::MAIN_RECORD;
using yix_test::read_bytes;
using yix_test::RECORDED_9_9_9;
using yix_test::run_yix_hook_check;
using yix_test::sentinel_in;
using yix_test::write_bytes;

void make_fifo(const fs::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
}

// A home that cannot hold the sentinel: the primer would come back before
// every tool use, so each gives silence and one warning. The first two hang
// a hook that opens the home without O_DIRECTORY or the sentinel blocking;
// all of them defeat root, which the test machine often is.
struct UnusableHomeCase {
  const char* label;
  // Makes the home below `root` and returns it.
  std::function<fs::path(const fs::path& root)> make;
};

class UnusableHomeTest : public testing::TestWithParam<UnusableHomeCase> {};

TEST_P(UnusableHomeTest, GivesSilenceAndOneWarningWithoutHanging) {
  const fixture::TempDir root;
  const fs::path home = GetParam().make(root.path());
  const auto entries_before = yix_test::entry_names(root.path());

  const ChildResult run = run_yix_hook_check(home, MAIN_RECORD);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(is_one_warning_line(run.err));
  EXPECT_NE(run.err.find("cannot be recorded"), std::string::npos) << run.err;
  EXPECT_EQ(yix_test::entry_names(root.path()), entries_before) << "nothing may be created beside the home";
}

INSTANTIATE_TEST_SUITE_P(Homes, UnusableHomeTest,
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
                                         UnusableHomeCase{"regular_file",
                                                          [](const fs::path& root) {
                                                            (void)write_bytes(root / "home", "not a directory");
                                                            return root / "home";
                                                          }},
                                         UnusableHomeCase{"dangling_link",
                                                          [](const fs::path& root) {
                                                            fs::create_symlink(root / "gone", root / "home");
                                                            return root / "home";
                                                          }},
                                         UnusableHomeCase{"directory_at_the_sentinel",
                                                          [](const fs::path& root) {
                                                            fs::create_directories(sentinel_in(root / "home"));
                                                            return root / "home";
                                                          }}),
                         unit_test::ByLabel());

// A sentinel that is not a regular file of a sane size reads as absent,
// without blocking (a FIFO with no writer, /dev/zero) and without reading
// it all: the run shows the primer and puts a real sentinel in its place.
struct StrangeSentinelCase {
  const char* label;
  std::function<void(const fs::path& home)> plant;
};

class StrangeSentinelTest : public testing::TestWithParam<StrangeSentinelCase> {};

TEST_P(StrangeSentinelTest, ReadsAsAbsentAndIsReplaced) {
  const fixture::TempDir home;
  GetParam().plant(home.path());

  const ChildResult run = run_yix_hook_check(home.path(), MAIN_RECORD);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(emitted(run)) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::is_symlink(sentinel_in(home.path())));
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

INSTANTIATE_TEST_SUITE_P(
    Sentinels, StrangeSentinelTest,
    testing::Values(StrangeSentinelCase{"fifo", [](const fs::path& home) { make_fifo(sentinel_in(home)); }},
                    StrangeSentinelCase{"link_to_fifo",
                                        [](const fs::path& home) {
                                          make_fifo(home / "fifo");
                                          fs::create_symlink(home / "fifo", sentinel_in(home));
                                        }},
                    StrangeSentinelCase{
                        "link_to_dev_zero",
                        [](const fs::path& home) { fs::create_symlink("/dev/zero", sentinel_in(home)); }},
                    StrangeSentinelCase{"larger_than_the_cap",
                                        [](const fs::path& home) {
                                          (void)write_bytes(sentinel_in(home), R"({"version":"9.9.9","pad":")" +
                                                                                   std::string(5000, 'x') + "\"}");
                                        }},
                    StrangeSentinelCase{"nul_after_the_record",
                                        [](const fs::path& home) {
                                          (void)write_bytes(sentinel_in(home),
                                                            std::string(RECORDED_9_9_9) + std::string(1, '\0') + "x");
                                        }}),
    unit_test::ByLabel());

// The sentinel gets the mode that any file the user creates gets: 0666 less
// the umask of the process that runs the hook.
struct UmaskCase {
  const char* label;
  const char* umask;
  fs::perms mode;
};

class SentinelModeTest : public testing::TestWithParam<UmaskCase> {};

TEST_P(SentinelModeTest, HonoursTheUmask) {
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
    Umasks, SentinelModeTest,
    testing::Values(UmaskCase{"private_077", "077", fs::perms::owner_read | fs::perms::owner_write},
                    UmaskCase{"usual_022", "022",
                              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read},
                    UmaskCase{"group_002", "002",
                              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read}),
    unit_test::ByLabel());

// Versions at the edge of what the sentinel can record. Its record is
// `{"version":"` + version + `"}`, 14 bytes around the version, and is
// written and read with one bound of 4096 bytes: a version that fits is
// recorded and read back (the second run is silent); one byte more and it
// is refused, never written, so that it cannot bring the primer back before
// every tool use.
struct VersionEdgeCase {
  const char* label;
  std::string version;
  bool recorded;
  const char* warning;  // a part of the warning when refused
};

class VersionEdgeTest : public testing::TestWithParam<VersionEdgeCase> {};

TEST_P(VersionEdgeTest, IsRecordedAndReadBackOrRefusedWithOneWarning) {
  const fixture::TempDir home;
  const std::vector<std::string> version = {"QOR_OVERRIDE_PKG_VERSION=" + GetParam().version};
  const ChildResult first = run_yix_hook_check(home.path(), MAIN_RECORD, version);
  EXPECT_TRUE(first.exited_with(0)) << first.status_text();
  if (!GetParam().recorded) {
    EXPECT_EQ(first.out, "");
    EXPECT_TRUE(is_one_warning_line(first.err));
    EXPECT_NE(first.err.find(GetParam().warning), std::string::npos) << first.err;
    EXPECT_TRUE(fs::is_empty(home.path()));
    return;
  }
  EXPECT_TRUE(emitted(first)) << first.err;
  EXPECT_EQ(first.err, "");
  const ChildResult second = run_yix_hook_check(home.path(), MAIN_RECORD, version);
  EXPECT_EQ(second.out, "") << "a recorded version must read back";
  EXPECT_EQ(second.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionEdgeTest,
    testing::Values(VersionEdgeCase{"fits_the_sentinel_exactly", std::string(4096 - 14, '7'), true, ""},
                    VersionEdgeCase{"one_byte_too_long", std::string(4096 - 13, '7'), false, "4096-byte limit"},
                    VersionEdgeCase{"not_utf8", "9.\xFF.\x1B[31m", false, "not valid UTF-8"},
                    VersionEdgeCase{"closes_the_primer", "9.9.9</version></qor-primer>", false, "holds markup"}),
    unit_test::ByLabel());

// Under a file-size limit of nothing (ulimit -f 0) the sentinel cannot be
// written: a write error (EFBIG), not death by SIGXFSZ. Silence, one
// warning, exit 0, and nothing left in the home: the temporary sentinel is
// removed.
TEST(HostileHomeProcessTest, FileSizeLimitGivesOneWarningAndLeavesNothing) {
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
TEST(HostileHomeProcessTest, HomeWithoutWritePermission) {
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
