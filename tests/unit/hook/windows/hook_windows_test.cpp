// A hook run on Windows, with child_double standing in for yix: found as
// yix.exe beside the program, started from a path with spaces and letters
// beyond ASCII, given its home (USERPROFILE as well as HOME), its arguments
// and its input; a hook that an exception ends is reported by its NTSTATUS
// and name, in the status and in the transcript.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness/test_stop.hpp"
#include "support/hook/binary_lookup.hpp"
#include "support/hook/hook_run.hpp"
#include "support/hook/hook_transcript.hpp"
#include "support/hook/launcher.hpp"
#include "support/path_text.hpp"
#include "test_only/outer_bound.hpp"
#include "test_only/scoped_env.hpp"
#include "test_only/scratch_dir.hpp"

namespace hook_windows_test {
namespace {

namespace fs = std::filesystem;
using unit_test::ScopedEnv;

// child_double writes each argument or environment entry followed by NUL.
std::vector<std::string> nul_terminated_entries(std::string_view bytes) {
  std::vector<std::string> entries;
  for (std::size_t end; (end = bytes.find('\0')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
    entries.emplace_back(bytes.substr(0, end));
  }
  return entries;
}

// child_double as yix.exe in a directory whose name has spaces and letters
// beyond ASCII, and a home of the same kind; no launcher.
class HookOnWindows : public testing::Test {
 protected:
  HookOnWindows()
      : bin_(scratch_.path() / fs::path(L"b\u00EEn d\u00EFr")),
        home_(scratch_.path() / fs::path(L"h\u00F6me with sp\u00E4ce")),
        no_launcher_(fixture::launcher_variable_name(), std::nullopt),
        yix_(fixture::binary_path_variable("yix"), std::nullopt) {
    fs::create_directory(bin_);
    fs::create_directory(home_);
    fs::copy_file(fs::path(CHILD_DOUBLE_PATH), bin_ / "yix.exe");
  }

  fixture::HookRun run(const std::string& actions, std::string_view input = "") {
    const ScopedEnv yix(fixture::binary_path_variable("yix"), fixture::path_text(bin_ / "yix.exe"));
    harness::TestStop stop;
    stop.deadline = std::chrono::steady_clock::now() + unit_test::OUTER_BOUND;
    return fixture::run_hook(home_, input, {{"CHILD_DOUBLE_ACTIONS", actions}}, stop);
  }

  unit_test::ScratchDir scratch_;
  fs::path bin_;
  fs::path home_;
  ScopedEnv no_launcher_;
  ScopedEnv yix_;
};

TEST_F(HookOnWindows, YixIsFoundAsYixExeBesideTheProgram) {
  const std::optional<fixture::BinaryLocation> found = fixture::find_binary("yix", fixture::ProgramDirectory(bin_));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->path, bin_ / "yix.exe");
  EXPECT_EQ(found->source, fixture::BinarySource::beside_program);
}

TEST_F(HookOnWindows, HookGetsItsHomeAsHomeAndUserProfile) {
  const fixture::HookRun hook = run("env");
  ASSERT_TRUE(hook.output.status.success()) << fixture::format_transcript(hook);
  const std::string home = fixture::path_text(home_);
  const std::vector<std::string> entries = nul_terminated_entries(hook.output.stdout_bytes);
  for (const char* name : {"USERPROFILE", "HOME", "QOR_HOME", "CLAUDE_PLUGIN_ROOT"}) {
    EXPECT_THAT(entries, ::testing::Contains(std::string(name) + "=" + home)) << name;
  }
}

TEST_F(HookOnWindows, HookGetsItsArgumentsAndInput) {
  const fixture::HookRun hook = run("argv echo", R"({"hook_event_name":"Start"})");
  ASSERT_TRUE(hook.output.status.success()) << fixture::format_transcript(hook);
  const std::string& out = hook.output.stdout_bytes;
  const std::size_t input_start = out.rfind('\0') + 1;
  EXPECT_EQ(out.substr(input_start), R"({"hook_event_name":"Start"})");
  const std::vector<std::string> arguments = nul_terminated_entries(out.substr(0, input_start));
  ASSERT_EQ(arguments.size(), 2U);
  EXPECT_EQ(fs::equivalent(fixture::text_path(arguments[0]), bin_ / "yix.exe"), true) << arguments[0];
  EXPECT_EQ(arguments[1], "hook-check");
}

TEST_F(HookOnWindows, HookEndedByAnExceptionIsReportedByItsStatusAndName) {
  const fixture::HookRun hook = run("exit=0xC0000005");
  const fixture::ExitStatus& status = hook.output.status;
  EXPECT_FALSE(status.success());
  EXPECT_EQ(status.code(), std::nullopt);
  EXPECT_EQ(status.signal(), std::nullopt);
  EXPECT_EQ(status.exception(), 0xC0000005UL);
  EXPECT_EQ(fixture::debug_form(status), "exception: 0xC0000005 (STATUS_ACCESS_VIOLATION)");
  EXPECT_THAT(fixture::format_transcript(hook),
              ::testing::StartsWith("=== yix hook-check: exception: 0xC0000005 (STATUS_ACCESS_VIOLATION) after "));
}

TEST_F(HookOnWindows, HookExitCodeIsItsStatus) {
  const fixture::HookRun hook = run("exit=3");
  EXPECT_EQ(hook.output.status.code(), 3);
  EXPECT_EQ(fixture::debug_form(hook.output.status), "exit status: 3");
}

}  // namespace
}  // namespace hook_windows_test
