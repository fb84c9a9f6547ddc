// The built yix through a plugin's life, as the host runs it: the first run
// of a version shows the primer (the whole envelope line checked against a
// golden file) and records it; every other run is silent, takes no lock and
// writes nothing; any change of version, up or down, shows it once more.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_util.hpp"
#include "home_lock.hpp"
#include "os/file_status.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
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

// Not the version primer_first_run's tests force, so that a primer or a
// sentinel that always says 9.9.9 shows.
constexpr const char* GOLDEN_VERSION = "10.20.300";
const fs::path GOLDEN_FILE = fs::path(QOR_YIX_GOLDEN_DIR) / "primer_envelope_10.20.300.txt";

std::string version_variable(const std::string& version) { return "QOR_OVERRIDE_PKG_VERSION=" + version; }

TEST(LifecycleProcessTest, FirstRunPrintsTheGoldenEnvelopeAndRecordsTheVersion) {
  const fixture::TempDir home;
  const std::string golden = read_bytes(GOLDEN_FILE).value_or("");
  ASSERT_FALSE(golden.empty()) << "cannot read " << GOLDEN_FILE;

  const ChildResult run = run_yix_hook_check(home.path(), MAIN_RECORD, {version_variable(GOLDEN_VERSION)});

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, golden) << "the envelope line differs from " << GOLDEN_FILE
                             << "; if the primer changed on purpose, put the new line there";
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":"10.20.300"})");
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{"last-seen-version.json"})
      << "no perch directory, no temporary left";
}

TEST(LifecycleProcessTest, SecondRunIsSilent) {
  const fixture::TempDir home;
  ASSERT_TRUE(emitted(run_yix_hook_check(home.path(), MAIN_RECORD)));
  const ChildResult second = run_yix_hook_check(home.path(), MAIN_RECORD);
  EXPECT_TRUE(second.exited_with(0)) << second.status_text();
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

// The path of every tool use after the first: while another process holds
// the home's lock, a primed run must neither wait for it (that would cost
// the lock's whole bound and a warning) nor touch any file.
TEST(LifecycleProcessTest, PrimedRunTakesNoLockAndWritesNothing) {
  const fixture::TempDir home;
  // Not the form yix writes, so a rewrite would show in the bytes.
  const std::string planted = "{ \"version\": \"9.9.9\" }\n";
  ASSERT_TRUE(write_bytes(sentinel_in(home.path()), planted));
  const auto before = os::file_status(sentinel_in(home.path()));
  ASSERT_TRUE(before.has_value());
  const fs::file_time_type written_before = fs::last_write_time(sentinel_in(home.path()));
  const yix_test::HeldLock other_writer(home.path());

  const ChildResult run = run_yix_hook_check(home.path(), R"({"session_id":"sess-already-primed"})");

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "") << "a primed run must not wait for the lock";
  const auto after = os::file_status(sentinel_in(home.path()));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), planted);
  EXPECT_EQ(after->file, before->file);
  EXPECT_EQ(fs::last_write_time(sentinel_in(home.path())), written_before);
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{"last-seen-version.json"});
}

struct SilentCase {
  const char* label;
  std::string record;
  std::vector<std::string> extra_env;
};

class SilentRunTest : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentRunTest, WritesNothingAnywhere) {
  const fixture::TempDir home;
  const ChildResult run = run_yix_hook_check(home.path(), GetParam().record, GetParam().extra_env);
  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_empty(home.path()));
}

INSTANTIATE_TEST_SUITE_P(
    States, SilentRunTest,
    testing::Values(SilentCase{"subagent", R"({"session_id":"sess-parent","agent_id":"sub-1"})", {}},
                    SilentCase{"echo_commune", R"({"session_id":"sess-echo"})", {"YIX_ECHO_COMMUNE=1"}}),
    unit_test::ByLabel());

// What a version change means: any difference from the recorded version
// shows the primer again, once, whichever way the version moved and however
// many digits it gained or lost. Compared as text ("10.0.0" < "9.9.9") or by
// order, some of these would stay silent.
struct VersionChangeCase {
  const char* label;
  std::string recorded;
  std::string running;
  bool shows_primer;
};

class VersionChangeTest : public testing::TestWithParam<VersionChangeCase> {};

TEST_P(VersionChangeTest, ShowsThePrimerOnceForAnyDifference) {
  const VersionChangeCase& change = GetParam();
  const fixture::TempDir home;
  const std::string recorded = R"({"version":")" + change.recorded + "\"}";
  ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded));
  const std::vector<std::string> running = {version_variable(change.running)};

  const ChildResult first = run_yix_hook_check(home.path(), MAIN_RECORD, running);
  EXPECT_TRUE(first.exited_with(0)) << first.status_text();
  EXPECT_EQ(first.err, "");
  if (!change.shows_primer) {
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(read_bytes(sentinel_in(home.path())), recorded);
    return;
  }
  EXPECT_NE(first.out.find("<version>" + change.running + "</version>"), std::string::npos) << first.out;
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":")" + change.running + "\"}");
  const ChildResult second = run_yix_hook_check(home.path(), MAIN_RECORD, running);
  EXPECT_EQ(second.out, "") << "the primer must come back once per version, not on every run";
  EXPECT_EQ(second.err, "");
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionChangeTest,
                         testing::Values(VersionChangeCase{"upgrade_gaining_a_digit", "9.9.9", "10.0.0", true},
                                         VersionChangeCase{"downgrade_losing_a_digit", "10.0.0", "9.9.9", true},
                                         VersionChangeCase{"patch_upgrade_gaining_a_digit", "9.9.9", "9.9.10", true},
                                         VersionChangeCase{"patch_downgrade_losing_a_digit", "9.9.10", "9.9.9", true},
                                         VersionChangeCase{"minor_downgrade", "1.3.0", "1.2.0", true},
                                         VersionChangeCase{"to_a_prerelease", "1.2.3", "1.2.3-rc.1", true},
                                         VersionChangeCase{"same_two_digit_version", "10.0.0", "10.0.0", false}),
                         unit_test::ByLabel());

}  // namespace
