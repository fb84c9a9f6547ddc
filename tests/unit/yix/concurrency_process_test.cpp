// The built yix when several runs meet at one home: exactly one of any
// number of first runs shows the primer; a run never waits past its bound
// for a lock that another process keeps (stopped, in a debugger, on a hung
// file system); and whoever takes the lock clears the temporaries of
// writers killed before their rename.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "file_util.hpp"
#include "home_lock.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using yix_test::ChildResult;
using yix_test::emitted;
using yix_test::MAIN_RECORD;
using yix_test::read_bytes;
using yix_test::RECORDED_9_9_9;
using yix_test::run_yix_hook_check;
using yix_test::sentinel_in;
using yix_test::write_bytes;

// Runs in one home at the same moment, as a host that runs hooks in
// parallel would: exactly one shows the primer, whatever was recorded
// before. In the gated rows the test holds the home's lock until sixteen
// runs have found no matching sentinel and come for the lock, so that none
// can find the sentinel written before it decides; it lets go half a second
// after the first came at most, which leaves the runs queued behind it a
// second of their own bound of 1.5 s on the wait (under wine, where each
// start takes a tenth of a second or more, not all of them come in time).
// Twice as many runs queue past that bound where yix polls flock, the Linux
// fast paths off, under a sanitizer. The ungated row starts thirty-two
// runs and lets them meet as they come: the ones that find the sentinel
// written stay silent.
struct ParallelCase {
  const char* label;
  std::string recorded_before;  // empty: no sentinel
  int run_count = 16;
  bool gated = true;
};

class ParallelRunsTest : public testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelRunsTest, ExactlyOneEmits) {
  const int run_count = GetParam().run_count;
  const fixture::TempDir home;
  if (!GetParam().recorded_before.empty()) {
    ASSERT_TRUE(write_bytes(sentinel_in(home.path()), GetParam().recorded_before));
  }
  std::vector<std::future<ChildResult>> runs;
  const auto start_runs = [&] {
    for (int i = 0; i < run_count; ++i) {
      runs.push_back(std::async(std::launch::async, [&] { return run_yix_hook_check(home.path(), MAIN_RECORD); }));
    }
  };
  if (GetParam().gated) {
    yix_test::HeldLock gate(home.path());
    start_runs();
    // The gate's own way in and one per run.
    (void)gate.wait_for_waiters(run_count + 1, std::chrono::milliseconds(500), std::chrono::seconds(30));
  } else {
    start_runs();
  }
  int emissions = 0;
  for (auto& run : runs) {
    const ChildResult result = run.get();
    EXPECT_TRUE(result.exited_with(0)) << result.status_text();
    EXPECT_EQ(result.err, "");
    emissions += emitted(result) ? 1 : 0;
  }
  EXPECT_EQ(emissions, 1);
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

INSTANTIATE_TEST_SUITE_P(Recorded, ParallelRunsTest,
                         testing::Values(ParallelCase{"first_install", ""},
                                         ParallelCase{"after_upgrade", R"({"version":"9.9.8"})"},
                                         ParallelCase{"thirty_two_ungated_first_installs", "", 32, false}),
                         unit_test::ByLabel());

// Another process keeps the lock (a yix stopped while holding it looks the
// same to the kernel): the run gives up after its bound, silent, with one
// warning, and records nothing; once the lock is free a later run shows the
// primer. The outer bound of the runner only keeps a hang from holding the
// suite.
TEST(ConcurrencyProcessTest, LockKeptByAnotherGivesUpAndALaterRunTriesAgain) {
  const fixture::TempDir home;
  yix_test::HeldLock stopped_writer(home.path());

  const ChildResult blocked = run_yix_hook_check(home.path(), MAIN_RECORD);
  EXPECT_TRUE(blocked.exited_with(0)) << blocked.status_text();
  EXPECT_EQ(blocked.out, "");
  EXPECT_TRUE(yix_test::is_one_warning_line(blocked.err));
  EXPECT_NE(blocked.err.find("a later run tries again"), std::string::npos) << blocked.err;
  EXPECT_TRUE(fs::is_empty(home.path()));

  stopped_writer.release();
  const ChildResult later = run_yix_hook_check(home.path(), MAIN_RECORD);
  EXPECT_TRUE(emitted(later)) << later.err;
  EXPECT_EQ(later.err, "");
}

// A writer killed between creating its temporary and the rename leaves
// ".last-seen-version.json.XXXXXX"; the next run that takes the lock removes
// it, and nothing that merely looks alike.
TEST(ConcurrencyProcessTest, LockHolderRemovesTemporariesOfKilledWriters) {
  const fixture::TempDir home;
  for (const char* name :
       {".last-seen-version.json.a1B2c3", ".last-seen-version.json.ZZZZZZ", ".last-seen-version.json.short",
        ".last-seen-version.json.toolong7", ".other.json.a1B2c3", "notes.txt"}) {
    ASSERT_TRUE(write_bytes(home.path() / name, "left behind"));
  }
  const ChildResult run = run_yix_hook_check(home.path(), MAIN_RECORD);
  EXPECT_TRUE(emitted(run)) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(yix_test::entry_names(home.path()),
            (std::set<std::string>{".last-seen-version.json.short", ".last-seen-version.json.toolong7",
                                   ".other.json.a1B2c3", "last-seen-version.json", "notes.txt"}));
}

}  // namespace
