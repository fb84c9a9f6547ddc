// The reproduce line of a transcript, run by bash, dash and zsh as a reader
// would paste it: the same program by a path full of hostile bytes, the same
// arguments, input, environment and prepared home, with child_double
// standing in for yix and writing down what it was given; and nothing
// touched outside the new home.

#include "support/hook/reproduce_command.hpp"

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "os/read_file.hpp"
#include "support/hook/launcher.hpp"
#include "support/process/run_process.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "support/sentinel_file.hpp"
#include "test_only/outer_bound.hpp"
#include "test_only/scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
using unit_test::ScopedEnv;

// Quotes, spaces, a line end, bytes that are not UTF-8, "%" and "\" for
// printf, "$" and "`" for the shell.
const std::string HOSTILE = "it's \"q\" \\ %s $x `y`\n\xFF\xFE";

// A variable name can hold anything but "=".
const std::string ODD_NAME = "ODD it's\n\xFF $x";

struct ShellRun {
  int wait_status;
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// `command` run by `shell -c`, with only PATH and a TMPDIR of its own.
ShellRun run_in(const std::string& shell, const std::string& command, const fs::path& tmpdir) {
  const fixture::process::Command run{.program = shell,
                                      .search_path = true,
                                      .arguments = {"-c", command},
                                      .environment = {"PATH=/usr/bin:/bin", "TMPDIR=" + tmpdir.string()}};
  auto completed = fixture::process::run_process(run, "", {std::chrono::steady_clock::now() + unit_test::OUTER_BOUND});
  return {completed.wait_status, std::move(completed.stdout_bytes), std::move(completed.stderr_bytes)};
}

// The home the command named on the first line of its standard error.
fs::path home_named_in(const std::string& stderr_bytes) {
  constexpr std::string_view prefix = "home: ";
  if (!stderr_bytes.starts_with(prefix)) return {};
  return stderr_bytes.substr(prefix.size(), stderr_bytes.find('\n') - prefix.size());
}

std::map<std::string, std::string> environment_of(std::string_view entries) {
  std::map<std::string, std::string> environment;
  for (std::size_t end; (end = entries.find('\0')) != std::string_view::npos; entries.remove_prefix(end + 1)) {
    const std::string_view entry = entries.substr(0, end);
    const std::size_t equals = entry.find('=');
    environment.emplace(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return environment;
}

// Each test runs the line in each shell the parameter names: bash, Debian's
// /bin/sh (dash) and macOS's default shell (zsh).
class ReproduceCommandOnPosix : public testing::TestWithParam<std::string> {
 protected:
  ReproduceCommandOnPosix() {
    // child_double, by a path with hostile bytes in its directory and name,
    // "=" among them, which env reads as an assignment.
    const fs::path directory = scratch_.path() / ("bin=2 " + HOSTILE);
    fs::create_directory(directory);
    binary_ = directory / ("yix " + HOSTILE);
    fs::create_symlink(CHILD_DOUBLE_PATH, binary_);
    // The home as the test had it: a hostile sentinel, NUL included, and the
    // perch.
    std::ofstream(home_.path() / fixture::SENTINEL_FILE_NAME, std::ios::binary) << sentinel_;
    fs::create_directory(home_.path() / "yixery");
  }

  ShellRun paste(const std::string& command) { return run_in(GetParam(), command, shell_tmpdir_.path()); }

  fixture::HookRun run(const std::string& actions) {
    const ScopedEnv binary("QOR_BIN_EXE_yix", binary_.string());
    const ScopedEnv launcher(fixture::launcher_variable_name(), std::nullopt);
    return fixture::run_hook(home_.path(), input_,
                             {{"CHILD_DOUBLE_ACTIONS", actions}, {ODD_NAME, HOSTILE + "=="}, {"HOME_AGAIN", home()}},
                             {});
  }

  std::string home() const { return home_.path().string(); }

  fixture::TempDir scratch_;
  fixture::TempDir home_;
  fixture::TempDir shell_tmpdir_;
  fs::path binary_;
  const std::string sentinel_ = std::string("{\"version\":\"") + HOSTILE + std::string("\0-", 2) + "\"}";
  const std::string input_ = std::string("-{\"session_id\":\"") + HOSTILE + std::string("\0\"}", 3);
};

TEST_P(ReproduceCommandOnPosix, RunsTheSameProgramWithTheSameArgumentsInputAndPreparedHome) {
  const fixture::HookRun original = run("argv echo exit=3");
  ASSERT_EQ(original.output.status.code(), 3) << original.output.stderr_bytes;

  const std::string command = fixture::reproduce_command(original);
  const ShellRun again = paste(command);

  ASSERT_TRUE(WIFEXITED(again.wait_status)) << again.wait_status;
  EXPECT_EQ(WEXITSTATUS(again.wait_status), 3) << again.stderr_bytes << "\n" << command;
  // argv (program path included) then the input, byte for byte.
  EXPECT_EQ(again.stdout_bytes, original.output.stdout_bytes) << command;
  const fs::path made = home_named_in(again.stderr_bytes);
  ASSERT_FALSE(made.empty()) << again.stderr_bytes;
  EXPECT_NE(made, home_.path());
  EXPECT_EQ(made.parent_path(), shell_tmpdir_.path());
  EXPECT_EQ(os::read_file(made / fixture::SENTINEL_FILE_NAME, 1024), sentinel_);
  EXPECT_TRUE(fs::is_directory(made / "yixery"));
}

TEST_P(ReproduceCommandOnPosix, GivesOnlyPathAndWhatTheFixtureSetWithTheNewHome) {
  const fixture::HookRun original = run("env");
  const ShellRun again = paste(fixture::reproduce_command(original));
  ASSERT_TRUE(WIFEXITED(again.wait_status) && WEXITSTATUS(again.wait_status) == 0) << again.stderr_bytes;
  const std::string made = home_named_in(again.stderr_bytes).string();
  ASSERT_FALSE(made.empty()) << again.stderr_bytes;

  std::map<std::string, std::string> expected{{"PATH", "/usr/bin:/bin"}};
  for (const fixture::EnvChange& change : original.environment) {
    if (change.value) expected[change.name] = *change.value == home() ? made : *change.value;
  }
  EXPECT_EQ(environment_of(again.stdout_bytes), expected);
  EXPECT_EQ(expected.at(ODD_NAME), HOSTILE + "==");
  EXPECT_EQ(expected.at("HOME_AGAIN"), made);
}

TEST_P(ReproduceCommandOnPosix, IsPrintableAsciiWhateverTheBytes) {
  const std::string command = fixture::reproduce_command(run("argv"));
  for (const char c : command) EXPECT_TRUE(c >= ' ' && c <= '~') << static_cast<int>(c) << " in " << command;
}

// A sentinel left as a link whose target reads as options of ln ("-f", and
// "-t" with a directory) is made again as that link, and the directory the
// target names is left alone.
TEST_P(ReproduceCommandOnPosix, RecreatesALinkWhoseTargetLooksLikeOptionsAndTouchesNothingElse) {
  const fs::path elsewhere = scratch_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  const std::string target = "-ft" + elsewhere.string();
  fs::remove(home_.path() / fixture::SENTINEL_FILE_NAME);
  fs::create_symlink(target, home_.path() / fixture::SENTINEL_FILE_NAME);

  const ShellRun again = paste(fixture::reproduce_command(run("argv")));
  ASSERT_TRUE(WIFEXITED(again.wait_status) && WEXITSTATUS(again.wait_status) == 0) << again.stderr_bytes;
  const fs::path made = home_named_in(again.stderr_bytes);
  ASSERT_FALSE(made.empty()) << again.stderr_bytes;
  EXPECT_EQ(fs::read_symlink(made / fixture::SENTINEL_FILE_NAME), target);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(Shells, ReproduceCommandOnPosix, testing::Values("bash", "dash", "zsh"),
                         [](const testing::TestParamInfo<std::string>& shell) { return shell.param; });

}  // namespace
