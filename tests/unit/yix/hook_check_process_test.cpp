// The built yix binary as the host runs it: a child process with a record on
// standard input. Covers the lifecycle states, bad records, concurrent first
// runs, homes that cannot be written, and the command line.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "file_util.hpp"
#include "lock_waiters.hpp"
#include "support/hook/binary_lookup.hpp"
#include "support/hook/run_hook_check.hpp"
#include "support/process/run_process.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "yix/directory_lock.hpp"

namespace {

namespace fs = std::filesystem;
using fixture::HookOutput;
using fixture::run_hook_check;
using yix_test::read_bytes;
using yix_test::write_bytes;

// run_hook_check runs the hook as this version.
constexpr const char* recorded_9_9_9 = R"({"version":"9.9.9"})";
// Has no agent_id, so it counts as the main session, the one that gets the primer.
constexpr const char* main_record = R"({"session_id":"sess"})";

fs::path sentinel_in(const fs::path& home) { return home / "last-seen-version.json"; }

// Looks for the primer's opening tag in standard output alone; exit status and standard error are
// left to the caller.
bool emitted(const HookOutput& output) { return output.stdout_bytes.find("<qor-primer>") != std::string::npos; }

// Counts line ends, not lines: "a\nb" gives 1, and so does "a\n". A check for one complete line
// therefore also needs the text to end with '\n'.
std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::ranges::count(text, '\n')); }

// The sentinel is compared as exact bytes, so a change in its spacing or member order fails here
// too. The last check holds the hook to the sentinel: a first run must not create a yixery
// directory on the way.
TEST(HookCheckProcessTest, FirstRunEmitsAndRecordsWithoutAPerch) {
  const fixture::TempDir home;
  const HookOutput output = run_hook_check(home.path(), R"({"session_id":"sess-perchless"})");
  EXPECT_TRUE(output.status.success()) << fixture::debug_form(output.status);
  EXPECT_TRUE(emitted(output)) << output.stdout_bytes << output.stderr_bytes;
  EXPECT_EQ(line_count(output.stdout_bytes), 1U) << output.stdout_bytes;
  EXPECT_NE(output.stdout_bytes.find(R"("hookEventName":"PreToolUse")"), std::string::npos);
  EXPECT_NE(output.stdout_bytes.find("<version>9.9.9</version>"), std::string::npos);
  EXPECT_EQ(output.stderr_bytes, "");
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), recorded_9_9_9);
  EXPECT_FALSE(fs::exists(home.path() / "yixery"));
}

TEST(HookCheckProcessTest, SecondRunIsSilent) {
  const fixture::TempDir home;
  // An ASSERT, since silence from the second run proves nothing unless the first one showed the
  // primer.
  ASSERT_TRUE(emitted(run_hook_check(home.path(), main_record)));
  const HookOutput second = run_hook_check(home.path(), main_record);
  EXPECT_TRUE(second.status.success()) << fixture::debug_form(second.status);
  EXPECT_EQ(second.stdout_bytes, "");
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), recorded_9_9_9);
}

TEST(HookCheckProcessTest, RecordedVersionMeansSilenceAndAnUntouchedFile) {
  const fixture::TempDir home;
  ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded_9_9_9));
  // Read before the run, so that rewriting the sentinel with the same bytes would still show, as a
  // newer time.
  const auto modified_before = fs::last_write_time(sentinel_in(home.path()));
  const HookOutput output = run_hook_check(home.path(), R"({"session_id":"sess-already-primed"})");
  EXPECT_TRUE(output.status.success()) << fixture::debug_form(output.status);
  EXPECT_EQ(output.stdout_bytes, "");
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), recorded_9_9_9);
  EXPECT_EQ(fs::last_write_time(sentinel_in(home.path())), modified_before);
}

struct SilentCase {
  const char* name;
  std::string record;
  fixture::EnvPairs extra_env;
};

class SilentRunTest : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentRunTest, WritesNothingAnywhere) {
  const fixture::TempDir home;
  const HookOutput output = run_hook_check(home.path(), GetParam().record, GetParam().extra_env);
  EXPECT_TRUE(output.status.success()) << fixture::debug_form(output.status);
  EXPECT_EQ(output.stdout_bytes, "");
  EXPECT_EQ(output.stderr_bytes, "");
  // An empty home rules out more than a sentinel: no lock file or temporary file may stay behind
  // either.
  EXPECT_TRUE(fs::is_empty(home.path()));
}

// The first case is silenced by its record, through agent_id. The second has a main session's
// record and is silenced by the environment alone.
INSTANTIATE_TEST_SUITE_P(
    States, SilentRunTest,
    testing::Values(SilentCase{"subagent", R"({"session_id":"sess-parent","agent_id":"sub-1"})", {}},
                    SilentCase{"echo_commune", R"({"session_id":"sess-echo"})", {{"YIX_ECHO_COMMUNE", "1"}}}),
    [](const testing::TestParamInfo<SilentCase>& param_info) { return std::string(param_info.param.name); });

struct BadRecordCase {
  const char* name;
  std::string record;
};

class BadRecordProcessTest : public testing::TestWithParam<BadRecordCase> {};

// A bad record does not show in the exit status, which stays 0; the one line on standard error is
// the only sign of it. Nothing is recorded, so a later good record can still bring the primer.
TEST_P(BadRecordProcessTest, ExitsZeroSilentlyWithOneDiagnosticLine) {
  const fixture::TempDir home;
  const HookOutput output = run_hook_check(home.path(), GetParam().record);
  EXPECT_TRUE(output.status.success()) << fixture::debug_form(output.status);
  EXPECT_EQ(output.stdout_bytes, "");
  EXPECT_EQ(line_count(output.stderr_bytes), 1U) << output.stderr_bytes;
  // Together with the count of one this rules out a second, unfinished line after the first.
  EXPECT_TRUE(output.stderr_bytes.ends_with("\n")) << output.stderr_bytes;
  EXPECT_TRUE(fs::is_empty(home.path()));
}

// The malformed record has a line end inside it, which must not break the diagnostic in two. ED A0
// 80 would encode the surrogate U+D800, which UTF-8 forbids. The padding of the huge record is 3
// << 20 = 3145728 bytes.
INSTANTIATE_TEST_SUITE_P(
    Records, BadRecordProcessTest,
    testing::Values(BadRecordCase{"empty", ""}, BadRecordCase{"malformed", "{\"session_id\":\n"},
                    BadRecordCase{"not_utf8", "{\"session_id\":\"\xED\xA0\x80\"}"},
                    BadRecordCase{"not_an_object", "[\"sess\"]"},
                    // Three times the cap, all of it valid JSON: refused for its size alone.
                    BadRecordCase{"huge", R"({"session_id":"s","pad":")" + std::string(3 << 20, 'x') + "\"}"}),
    [](const testing::TestParamInfo<BadRecordCase>& param_info) { return std::string(param_info.param.name); });

// Sixteen runs in one home at the same moment, as a host that runs hooks in
// parallel would: exactly one shows the primer, whatever was recorded before.
// The test holds the home's lock until all sixteen wait for it, so that none
// can find the sentinel already written before it decides.
class ParallelRunsTest : public testing::TestWithParam<const char*> {};

TEST_P(ParallelRunsTest, ExactlyOneEmits) {
  constexpr int run_count = 16;
  const fixture::TempDir home;
  const std::string recorded_before = GetParam();
  // The empty parameter stands for no sentinel at all, not for an empty one.
  if (!recorded_before.empty()) {
    ASSERT_TRUE(write_bytes(sentinel_in(home.path()), recorded_before));
  }
  // Declared outside the gate's block: the destructor of a future from std::async waits for its
  // task, and inside the block it could wait for runs that are themselves waiting for the gate.
  std::vector<std::future<HookOutput>> runs;
  {
    // Taken before the first child starts, so that no run can get through ahead of the others.
    const yix::DirectoryLock gate(home.path());
    for (int i = 0; i < run_count; ++i) {
      // The async policy starts each run on a thread of its own. A deferred one would start only
      // at get(), after the gate is gone, and no waiter would ever come. The captured home is
      // declared before the futures and so outlives them.
      runs.push_back(std::async(std::launch::async, [&] { return run_hook_check(home.path(), main_record); }));
    }
    // An EXPECT, so that when some runs fail to arrive the test is marked failed but still opens
    // the gate and checks the emissions.
    EXPECT_TRUE(yix_test::wait_for_flock_waiters(home.path(), run_count)) << "not every run reached the claim";
  }
  int emissions = 0;
  for (auto& run : runs) {
    const HookOutput output = run.get();
    EXPECT_TRUE(output.status.success()) << fixture::debug_form(output.status);
    EXPECT_EQ(output.stderr_bytes, "");
    emissions += emitted(output) ? 1 : 0;
  }
  // With 16 runs, 0 would mean that the primer was lost and 2 or more that the claim let several
  // runs through.
  EXPECT_EQ(emissions, 1);
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), recorded_9_9_9);
}

// The runs have version 9.9.9, so a recorded 9.9.8 is a mismatch and must be replaced, just as a
// missing sentinel must be written.
INSTANTIATE_TEST_SUITE_P(Recorded, ParallelRunsTest, testing::Values("", R"({"version":"9.9.8"})"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                           // GoogleTest takes only letters, digits and underscores in a
                           // parameter's name, so neither the empty text nor the JSON can serve as
                           // one.
                           return std::string(*param_info.param == '\0' ? "first_install" : "after_upgrade");
                         });

// A primer that cannot be recorded would come back before every tool use,
// so each of these homes must give silence and one warning. The machine
// running the tests is often root, which writes anywhere; the first two
// homes defeat root too.
TEST(HookCheckProcessTest, UnwritableHomeGivesSilenceAndOneWarning) {
  const fixture::TempDir root;
  // A regular file where the home should be: no path below it can be created, whoever runs the
  // test.
  const fs::path file_as_home = root.path() / "file";
  ASSERT_TRUE(write_bytes(file_as_home, "not a directory"));
  const fs::path directory_at_sentinel = root.path() / "blocked";
  // Makes the home and, in it, a directory with the sentinel's own name. A directory can neither
  // be opened for writing nor be replaced by renaming a file over it.
  fs::create_directories(sentinel_in(directory_at_sentinel));

  for (const fs::path& home : {file_as_home, directory_at_sentinel}) {
    const HookOutput output = run_hook_check(home, main_record);
    EXPECT_TRUE(output.status.success()) << home << ": " << fixture::debug_form(output.status);
    EXPECT_EQ(output.stdout_bytes, "") << home;
    EXPECT_EQ(line_count(output.stderr_bytes), 1U) << home << ": " << output.stderr_bytes;
    EXPECT_NE(output.stderr_bytes.find("cannot be recorded"), std::string::npos) << output.stderr_bytes;
  }
  // The directory in the way must survive: the hook may not clear it to make room.
  EXPECT_TRUE(fs::is_directory(sentinel_in(directory_at_sentinel)));
}

// For the tests that build their own command instead of going through run_hook_check. When the
// binary is not found it throws, which GoogleTest reports as a failure with that message.
std::filesystem::path yix_binary() {
  const auto binary = fixture::find_binary("yix", fixture::running_program_directory());
  if (!binary) throw std::runtime_error(fixture::binary_unset_message("yix"));
  return *binary;
}

// The same with a home that is only read-only by permission: as root the
// hook is started as the unprivileged user 65534 through setpriv.
TEST(HookCheckProcessTest, HomeWithoutWritePermissionGivesSilenceAndOneWarning) {
  const fixture::TempDir home;
  // Mode 0555: everyone may list and enter the home, and nobody but root may create anything in
  // it.
  fs::permissions(home.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The build tree may lie below a directory the unprivileged user cannot
  // enter, so that user runs a copy from a directory it can.
  const fixture::TempDir copy_directory;
  // Mode 0755, so that user 65534 can enter the directory and run the copy in it.
  fs::permissions(copy_directory.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  const fs::path yix_copy = copy_directory.path() / "yix";
  fs::copy_file(yix_binary(), yix_copy);
  fixture::process::Command command;
  const std::string yix = yix_copy.string();
  // Root passes over permission bits, so the read-only home would not stop it. The --clear-groups
  // option also drops root's supplementary groups.
  if (::geteuid() == 0) {
    command = {"setpriv", true, {"--reuid=65534", "--regid=65534", "--clear-groups", yix, "hook-check"}, {}};
  } else {
    command = {yix, false, {"hook-check"}, {}};
  }
  const char* path = std::getenv("PATH");
  // Set after the branch, so both commands get the same environment. getenv gives null when PATH
  // is unset, and a null pointer must not be appended to a string, hence the fallback.
  command.environment = {"QOR_HOME=" + home.path().string(), "HOME=" + home.path().string(),
                         "QOR_OVERRIDE_PKG_VERSION=9.9.9", std::string("PATH=") + (path ? path : "/usr/bin:/bin")};

  const auto completed = fixture::process::run_process(command, main_record);
  // WEXITSTATUS means something only when WIFEXITED holds, so the order matters. It is an ASSERT
  // because a failed setpriv would make the checks below speak about the wrong program.
  ASSERT_TRUE(WIFEXITED(completed.wait_status) && WEXITSTATUS(completed.wait_status) == 0)
      << "wait status " << completed.wait_status << ": " << completed.stderr_bytes;
  EXPECT_EQ(completed.stdout_bytes, "");
  EXPECT_EQ(line_count(completed.stderr_bytes), 1U) << completed.stderr_bytes;
  // Pins the cause: the system's text for EACCES shows that the mode of the home stopped the
  // write, not some other failure.
  EXPECT_NE(completed.stderr_bytes.find("Permission denied"), std::string::npos) << completed.stderr_bytes;
  EXPECT_TRUE(fs::is_empty(home.path()));
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int exit_code;
  const char* stdout_part;  // "" when stdout must stay empty
  const char* stderr_part;  // "" when stderr must stay empty
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

// Standard input is empty here, so the result rests on the arguments alone.
TEST_P(CommandLineTest, ExitsAndPrintsAsDocumented) {
  const CommandLineCase& line = GetParam();
  const auto completed = fixture::process::run_process({yix_binary().string(), false, line.arguments, {}}, "");
  ASSERT_TRUE(WIFEXITED(completed.wait_status)) << completed.wait_status;
  EXPECT_EQ(WEXITSTATUS(completed.wait_status), line.exit_code);
  // Both streams go through the same check, each paired with the part expected in it.
  for (const auto& [bytes, part] :
       {std::pair{completed.stdout_bytes, line.stdout_part}, std::pair{completed.stderr_bytes, line.stderr_part}}) {
    // Needs its own branch: find("") succeeds at position 0 in any text, so an empty part would
    // pass whatever was printed.
    if (*part == '\0') {
      EXPECT_EQ(bytes, "");
    } else {
      EXPECT_NE(bytes.find(part), std::string::npos) << bytes;
    }
  }
}

// Usage errors exit with 2 and leave standard output empty, while help and version exit with 0 and
// leave standard error empty. The subcommand "hook-chek" is misspelt on purpose.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest,
                         testing::Values(CommandLineCase{"help", {"--help"}, 0, "hook-check", ""},
                                         CommandLineCase{"version", {"--version"}, 0, "yix ", ""},
                                         CommandLineCase{"no_subcommand", {}, 2, "", "Usage:"},
                                         CommandLineCase{"unknown_subcommand", {"hook-chek"}, 2, "", "Usage:"},
                                         CommandLineCase{"unknown_option", {"hook-check", "--bogus"}, 2, "", "Usage:"}),
                         [](const testing::TestParamInfo<CommandLineCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
