// run_hook, the reporting form of run_hook_check, with child_double standing
// in for yix: what the child is given (environment, input, descriptors,
// signal state, arguments through a launcher), what comes back (both streams
// whole, exit code or signal), a run stopped at its time limit, and the
// failures that name the step that failed.

#include "support/hook/hook_run.hpp"

#include <fcntl.h>
#include <signal.h>

#include <fstream>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness/assertions.hpp"
#include "os/environment.hpp"
#include "os/posix/blocked_signals.hpp"
#include "os/process_start.hpp"
#include "os/unique_fd.hpp"
#include "support/hook/hook_transcript.hpp"
#include "support/hook/launcher.hpp"
#include "support/hook/run_hook_check.hpp"
#include "support/process/spawned_child.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/event_fd.hpp"
#include "test_only/scoped_env.hpp"

using unit_test::ScopedEnv;

namespace fs = std::filesystem;
using fixture::EnvPairs;
using fixture::HookOutput;
using fixture::HookRun;
using fixture::HookRunError;
using ::testing::ElementsAre;

namespace {

using Environment = std::map<std::string, std::string>;

// child_double writes each argument or environment entry followed by NUL.
std::vector<std::string> nul_terminated_entries(std::string_view bytes) {
  std::vector<std::string> entries;
  for (std::size_t end; (end = bytes.find('\0')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
    entries.emplace_back(bytes.substr(0, end));
  }
  EXPECT_EQ(bytes, "") << "output must end with a NUL";
  return entries;
}

Environment as_environment(const std::vector<std::string>& entries) {
  Environment environment;
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    EXPECT_TRUE(environment.emplace(entry.substr(0, equals), entry.substr(equals + 1)).second)
        << "name given twice: " << entry;
  }
  return environment;
}

Environment test_process_environment() { return as_environment(os::environment_entries()); }

ScopedEnv child_actions(const std::string& actions) { return ScopedEnv("CHILD_DOUBLE_ACTIONS", actions); }

// Gives one signal a disposition in the test process while it lives.
using ScopedDisposition = os::ScopedSignalDisposition;

class RunHookCheckTestOnPosix : public ::testing::Test {
 protected:
  HookOutput run(const std::string& actions, std::string_view input = "", const EnvPairs& extra_env = {}) {
    return run_hook(actions, input, extra_env).output;
  }

  HookRun run_hook(const std::string& actions, std::string_view input = "", const EnvPairs& extra_env = {},
                   const harness::TestStop& stop = {},
                   std::size_t capture_limit = fixture::process::CAPTURE_LIMIT_BYTES) {
    const ScopedEnv scoped = child_actions(actions);
    return fixture::run_hook(home_.path(), input, extra_env, stop, capture_limit);
  }

  Environment child_environment(const EnvPairs& extra_env = {}) {
    const HookOutput output = run("env", "", extra_env);
    EXPECT_TRUE(output.status.success()) << debug_form(output.status);
    return as_environment(nul_terminated_entries(output.stdout_bytes));
  }

  // The kind and message of the HookRunError that a run raised.
  std::optional<std::pair<HookRunError::Kind, std::string>> run_failure() {
    try {
      (void)fixture::run_hook(home_.path(), "", {}, {});
    } catch (const HookRunError& error) {
      return std::pair(error.kind(), std::string(error.what()));
    }
    return std::nullopt;
  }

  std::string home() const { return home_.path().string(); }

  fixture::TempDir home_;
  const ScopedEnv binary_{"QOR_BIN_EXE_yix", CHILD_DOUBLE_PATH};
  const ScopedEnv launcher_{fixture::launcher_variable_name(), std::nullopt};
  // Control variables of yix that the child must never see unless asked.
  const ScopedEnv echo_commune_{"YIX_ECHO_COMMUNE", "1"};
  const ScopedEnv session_id_{"YIX_SESSION_ID", "outer-session"};
  const ScopedEnv handoff_child_{"YIX_HANDOFF_CHILD", "1"};
  const ScopedEnv skip_resume_{"YIX_SKIP_RESUME", "1"};
};

TEST_F(RunHookCheckTestOnPosix, ChildGetsTheTestProcessEnvironmentWithTheTenFixedOperations) {
  const ScopedEnv home_variable("HOME", "/home/outer");
  const ScopedEnv guard("QOR_TRAMPOLINE_GUARD", "0");
  const ScopedEnv unrelated("UNRELATED_TO_YIX", "kept = as is");
  const ScopedEnv actions = child_actions("env");

  Environment expected = test_process_environment();
  const std::pair<const char*, std::optional<std::string>> operations[] = {
      {"QOR_HOME", home()},
      {"CLAUDE_PLUGIN_ROOT", home()},
      {"HOME", home()},
      {"USERPROFILE", home()},
      {"QOR_OVERRIDE_PKG_VERSION", "9.9.9"},
      {"QOR_TRAMPOLINE_GUARD", "1"},
      {"YIX_ECHO_COMMUNE", std::nullopt},
      {"YIX_SESSION_ID", std::nullopt},
      {"YIX_HANDOFF_CHILD", std::nullopt},
      {"YIX_SKIP_RESUME", std::nullopt},
  };
  for (const auto& operation : operations) {
    if (operation.second.has_value())
      expected[operation.first] = *operation.second;
    else
      expected.erase(operation.first);
  }

  const HookOutput output = fixture::run_hook(home_.path(), "", {}, {}).output;
  EXPECT_EQ(as_environment(nul_terminated_entries(output.stdout_bytes)), expected);
}

TEST_F(RunHookCheckTestOnPosix, ExtraPairsComeLastInOrderAndLeaveTheTestProcessAlone) {
  const Environment before = test_process_environment();
  const Environment child = child_environment({
      {"YIX_ECHO_COMMUNE", "1"},
      {"HOME", "/first"},
      {"HOME", "/last"},
      {"QOR_OVERRIDE_PKG_VERSION", "1.2.3"},
      {"QOR_ONLY_IN_CHILD", ""},
  });

  EXPECT_EQ(child.at("YIX_ECHO_COMMUNE"), "1");
  EXPECT_EQ(child.at("HOME"), "/last");
  EXPECT_EQ(child.at("QOR_OVERRIDE_PKG_VERSION"), "1.2.3");
  EXPECT_EQ(child.at("QOR_ONLY_IN_CHILD"), "");
  EXPECT_EQ(child.at("QOR_HOME"), home());
  for (const char* name : {"YIX_SESSION_ID", "YIX_HANDOFF_CHILD", "YIX_SKIP_RESUME"}) {
    EXPECT_EQ(child.count(name), 0u) << name;
  }
  EXPECT_EQ(test_process_environment(), before);
}

// The transcript's environment lines are what the child got that differs
// from the test process, and nothing of the rest: in CI the rest holds
// secrets.
TEST_F(RunHookCheckTestOnPosix, TranscriptNamesWhatTheFixtureChangedAndNothingElseOfTheEnvironment) {
  const ScopedEnv secret("QOR_CI_DEPLOY_TOKEN", "ghp_s3cr3t-never-in-a-transcript");
  const EnvPairs extra{{"YIX_ECHO_COMMUNE", "1"}, {"QOR_ONLY_IN_CHILD", "x"}};
  const ScopedEnv actions = child_actions("env");
  const HookRun run = fixture::run_hook(home_.path(), "", extra, {});
  const Environment child = as_environment(nul_terminated_entries(run.output.stdout_bytes));

  Environment changed_by_fixture = child;
  for (const auto& [name, value] : test_process_environment()) {
    const auto in_child = child.find(name);
    if (in_child != child.end() && in_child->second == value) changed_by_fixture.erase(name);
  }
  Environment shown_set;
  for (const fixture::EnvChange& change : run.environment) {
    if (change.value) {
      shown_set[change.name] = *change.value;
    } else {
      EXPECT_EQ(child.count(change.name), 0u) << change.name << " is shown removed but the child has it";
    }
  }
  // Every variable the child got otherwise than the test process has it is
  // shown, with the value the child got; what is shown set, the child has.
  for (const auto& [name, value] : changed_by_fixture) EXPECT_EQ(shown_set[name], value) << name;
  for (const auto& [name, value] : shown_set) EXPECT_EQ(child.at(name), value) << name;

  // A hook that prints nothing, so that only the transcript's own lines
  // could show the environment.
  const ScopedEnv silent = child_actions("exit=0");
  const std::string transcript = fixture::format_transcript(fixture::run_hook(home_.path(), "", extra, {}));
  EXPECT_THAT(transcript, ::testing::HasSubstr("env set: YIX_ECHO_COMMUNE=1\n"));
  EXPECT_THAT(transcript, ::testing::HasSubstr("env removed: YIX_SESSION_ID YIX_HANDOFF_CHILD YIX_SKIP_RESUME\n"));
  for (const char* hidden : {"QOR_CI_DEPLOY_TOKEN", "s3cr3t", "outer-session", "CHILD_DOUBLE_ACTIONS"}) {
    EXPECT_THAT(transcript, ::testing::Not(::testing::HasSubstr(hidden))) << transcript;
  }
}

TEST_F(RunHookCheckTestOnPosix, ChildReadsExactlyTheInputThenItsEnd) {
  const std::string inputs[] = {
      "",
      R"({"session_id":"sess-twice"})",
      std::string("nul \0 and \xFF bytes\n", 17),
      std::string(3 << 20, 'j'),
  };
  for (const std::string& input : inputs) {
    const HookOutput output = run("echo", input);
    EXPECT_TRUE(output.status.success()) << debug_form(output.status);
    EXPECT_TRUE(output.stdout_bytes == input)
        << "input of " << input.size() << " bytes, echoed " << output.stdout_bytes.size();
    EXPECT_EQ(output.stderr_bytes, "");
  }
}

TEST_F(RunHookCheckTestOnPosix, SeveralMebibytesOnBothStreamsBeforeTheInputIsRead) {
  const std::string input(4 << 20, 'y');
  const HookOutput output = run("flood=4 echo", input);
  const std::string flood(4 << 20, 'x');
  EXPECT_TRUE(output.status.success()) << debug_form(output.status);
  EXPECT_TRUE(output.stdout_bytes == flood + input) << "stdout of " << output.stdout_bytes.size() << " bytes";
  EXPECT_TRUE(output.stderr_bytes == flood) << "stderr of " << output.stderr_bytes.size() << " bytes";
}

TEST_F(RunHookCheckTestOnPosix, ExitCodeIsReturnedNeverFailed) {
  // 126 and 127 are what a shell answers for a program it could not start;
  // from a child that did start they are codes like any other.
  for (const int code : {0, 1, 2, 126, 127, 255}) {
    const HookOutput output = run("exit=" + std::to_string(code));
    EXPECT_EQ(output.status.code(), code);
    EXPECT_EQ(output.status.success(), code == 0);
    EXPECT_EQ(debug_form(output.status), "exit status: " + std::to_string(code));
  }
}

TEST_F(RunHookCheckTestOnPosix, SignalThatEndsTheChildIsReturned) {
  const std::pair<int, const char*> cases[] = {{SIGKILL, "signal: 9 (SIGKILL)"}, {SIGTERM, "signal: 15 (SIGTERM)"}};
  for (const auto& [number, form] : cases) {
    const HookOutput output = run("signal=" + std::to_string(number));
    EXPECT_FALSE(output.status.success());
    EXPECT_EQ(output.status.signal(), number);
    EXPECT_EQ(debug_form(output.status), form);
  }
}

TEST_F(RunHookCheckTestOnPosix, OnlyTheStandardDescriptorsReachTheChild) {
  // Opened without close-on-exec, as careless code elsewhere in a test
  // process might.
  const os::UniqueFd inheritable(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(inheritable.valid());
  EXPECT_EQ(run("fds").stdout_bytes, "0 1 2\n");
}

TEST_F(RunHookCheckTestOnPosix, ChildStartsWithDefaultDispositionsAndAnEmptyMask) {
  const ScopedDisposition ignored_pipe(SIGPIPE, SIG_IGN);
  const ScopedDisposition ignored_user(SIGUSR1, SIG_IGN);
  const os::BlockedSignals blocked({SIGPIPE, SIGUSR2});
  EXPECT_EQ(run("disposition=13 disposition=10 blocked").stdout_bytes, "13:default\n10:default\nnone\n");
}

TEST_F(RunHookCheckTestOnPosix, ChildThatExitsWithoutReadingALargeInputHarmsNothing) {
  // With SIGPIPE at its default, a write without reader that raised it on the
  // process would end this test program.
  const ScopedDisposition default_pipe(SIGPIPE, SIG_DFL);
  const HookOutput output = run("exit=3", std::string(16 << 20, 'z'));
  EXPECT_EQ(output.status.code(), 3);
}

TEST_F(RunHookCheckTestOnPosix, LauncherPiecesStartTheBinaryFoundInPath) {
  // Not executable: only the launcher can have been started.
  const fs::path binary = home_.path() / "yix";
  std::ofstream(binary).put('x');
  const fs::path helper(CHILD_DOUBLE_PATH);
  const ScopedEnv path("PATH", helper.parent_path().string() + ":" + ::getenv("PATH"));
  const ScopedEnv variable("QOR_BIN_EXE_yix", binary.string());
  const ScopedEnv launcher(fixture::launcher_variable_name(), helper.filename().string() + " first  third");

  const HookOutput output = run("argv");
  EXPECT_THAT(nul_terminated_entries(output.stdout_bytes),
              ElementsAre(helper.filename().string(), "first", "", "third", binary.string(), "hook-check"));
}

TEST_F(RunHookCheckTestOnPosix, FailuresNameTheStepThatFailed) {
  const auto spawn_call = [](bool search_path) { return std::string(fixture::process::spawn_call(search_path)); };
  const fs::path not_executable = home_.path() / "yix";
  std::ofstream(not_executable).put('x');
  struct FailureCase {
    std::optional<std::string> binary;
    std::optional<std::string> launcher;
    HookRunError::Kind kind;
    std::string message;
  };
  const FailureCase cases[] = {
      {"", std::nullopt, HookRunError::Kind::binary_unset,
       "`QOR_BIN_EXE_yix` is set but empty\nhelp: set `QOR_BIN_EXE_yix` to the path of the yix binary, or unset it to "
       "use the yix beside this program"},
      {home(), std::nullopt, HookRunError::Kind::binary_unusable,
       "yix binary must be built: not a regular file: " + home() + ": Is a directory (os error 21)"},
      {not_executable.string(), std::nullopt, HookRunError::Kind::spawn_failed,
       "yix hook-check subprocess failed to spawn: " + spawn_call(false) + " " + not_executable.string() +
           ": Permission denied (os error 13)"},
      {CHILD_DOUBLE_PATH, "no-such-launcher-for-yix --flag", HookRunError::Kind::spawn_failed,
       "yix hook-check subprocess failed to spawn: " + spawn_call(true) +
           " no-such-launcher-for-yix: No such file or directory "
           "(os error 2); it was started through the launcher set in " +
           fixture::launcher_variable_name() + " (fix or unset it)"},
      {CHILD_DOUBLE_PATH, "/nonexistent", HookRunError::Kind::spawn_failed,
       "yix hook-check subprocess failed to spawn: " + spawn_call(true) +
           " /nonexistent: No such file or directory "
           "(os error 2); it was started through the launcher set in " +
           fixture::launcher_variable_name() + " (fix or unset it)"},
  };
  for (const FailureCase& c : cases) {
    const ScopedEnv binary("QOR_BIN_EXE_yix", c.binary);
    const ScopedEnv launcher(fixture::launcher_variable_name(), c.launcher);
    EXPECT_EQ(run_failure(), std::pair(c.kind, c.message));
  }
}

// A parent that leaves SIGCHLD ignored lets the kernel reap the child before
// it is waited for: the hook ran, so this must not read as a failed start.
TEST_F(RunHookCheckTestOnPosix, ChildThatCannotBeWaitedForIsNotCalledAFailedStart) {
  std::optional<std::pair<HookRunError::Kind, std::string>> failure;
  {
    const ScopedDisposition ignored(SIGCHLD, SIG_IGN);
    failure = run_failure();
  }
  ASSERT_TRUE(failure.has_value()) << "the run succeeded";
  EXPECT_EQ(failure->first, HookRunError::Kind::run_failed) << failure->second;
  EXPECT_THAT(failure->second, ::testing::StartsWith("yix hook-check was started but could not be waited for: wait"));
  EXPECT_THAT(failure->second,
              ::testing::HasSubstr(": No child processes (os error 10); its process group was killed"));
}

TEST_F(RunHookCheckTestOnPosix, HookStillRunningAtTheTimeLimitIsKilledAndReported) {
  using std::chrono::steady_clock;
  const harness::TestStop stop{.deadline = steady_clock::now() + std::chrono::milliseconds(300),
                               .time_limit = std::chrono::seconds(1)};
  const HookRun run = run_hook("grandchild hang", R"({"session_id":"s"})", {}, stop);
  ASSERT_EQ(run.stopped, fixture::process::StopReason::deadline);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.output.status.signal(), SIGKILL);
  EXPECT_EQ(fixture::stop_message(run, 0), "yix hook-check timed out after 1 s; killed its process group");
  // What the hook wrote before the kill is kept for the transcript.
  EXPECT_THAT(run.output.stdout_bytes, ::testing::MatchesRegex("[0-9]+\n"));
  EXPECT_THAT(fixture::format_transcript(run), ::testing::StartsWith("=== yix hook-check: signal: 9 (SIGKILL) after "));
  EXPECT_THAT(fixture::format_transcript(run), ::testing::HasSubstr("; killed at the test's time limit of 1 s\n"));
}

TEST_F(RunHookCheckTestOnPosix, TranscriptOfARealRunNamesWhatWasStartedAndWhatCameBack) {
  const HookRun run = run_hook("echo exit=3", R"({"session_id":"sess-twice"})");
  const std::string transcript = fixture::format_transcript(run);
  EXPECT_THAT(transcript, ::testing::StartsWith("=== yix hook-check: exit status: 3 after "));
  EXPECT_THAT(transcript, ::testing::HasSubstr("\ncommand: " + std::string(CHILD_DOUBLE_PATH) + " hook-check\n"));
  EXPECT_THAT(transcript,
              ::testing::HasSubstr("\nbinary: " + std::string(CHILD_DOUBLE_PATH) + " (from QOR_BIN_EXE_yix)\n"));
  EXPECT_THAT(transcript, ::testing::HasSubstr("\nstdin (27 bytes):\n| {\"session_id\":\"sess-twice\"}\n"
                                               "stdout (27 bytes):\n| {\"session_id\":\"sess-twice\"}\n"
                                               "stderr (0 bytes)\n"));
  EXPECT_THAT(transcript, ::testing::Not(::testing::HasSubstr("launcher:")));
}

// run_hook_check, the asserting form, under given stop conditions and
// capture bound: what ends the test, and with which message.
class RunHookCheckUnderTestOnPosix : public RunHookCheckTestOnPosix {
 protected:
  // The failure message run_hook_check ended the test with; nothing when it
  // returned.
  std::optional<std::string> failure_of(const std::string& actions, const fixture::HookCheckConditions& conditions) {
    const ScopedEnv scoped = child_actions(actions);
    try {
      (void)fixture::run_hook_check_under(conditions, home_.path(), R"({"session_id":"s"})");
    } catch (const harness::AssertionFailure& failure) {
      return failure.message();
    }
    return std::nullopt;
  }
};

int sigterm_was_received() noexcept { return SIGTERM; }

// Stopped before the child was started: nothing ran, so nothing is judged;
// the message says why. The child would exit 0 had it run, so a run that
// went ahead anyway returns instead of failing.
TEST_F(RunHookCheckUnderTestOnPosix, RunStoppedBeforeTheStartFailsAsNotStarted) {
  unit_test::EventFd interrupt;
  interrupt.signal();
  fixture::HookCheckConditions past_deadline;
  past_deadline.stop = {.deadline = std::chrono::steady_clock::now() - std::chrono::milliseconds(1),
                        .time_limit = std::chrono::seconds(1)};
  fixture::HookCheckConditions interrupted;
  interrupted.stop.interrupt = interrupt.fd();
  interrupted.interrupting_signal = sigterm_was_received;

  EXPECT_EQ(failure_of("exit=0", past_deadline),
            "yix hook-check not started: the test's time limit of 1 s had run out");
  EXPECT_EQ(failure_of("exit=0", interrupted), "yix hook-check not started: the run was interrupted by SIGTERM");
}

// A stream cut at the bound fails the run, whatever the hook's exit status
// and whatever was kept: the verdict cannot rest on part of the output.
TEST_F(RunHookCheckUnderTestOnPosix, OutputPastTheBoundFailsTheRunNamingStreamAndBound) {
  fixture::HookCheckConditions small_bound;
  small_bound.capture_limit = 1000;
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"bytes=1000", std::nullopt},
      {"bytes=1001",
       "yix hook-check wrote more than 1000 bytes to stdout; the rest was drained and dropped, so the verdict cannot "
       "rest on it"},
      {"flood=1",
       "yix hook-check wrote more than 1000 bytes to stdout and stderr; the rest was drained and dropped, so the "
       "verdict cannot rest on it"},
  };
  for (const auto& [actions, message] : cases) {
    EXPECT_EQ(failure_of(actions, small_bound), message) << actions;
  }
  fixture::HookCheckConditions default_bound;
  EXPECT_EQ(failure_of("flood=17", default_bound),
            "yix hook-check wrote more than 16 MiB to stdout and stderr; the rest was drained and dropped, so the "
            "verdict cannot rest on it");
}

TEST_F(RunHookCheckTestOnPosix, CutStreamIsReportedWithWhatWasDropped) {
  const HookRun run = run_hook("bytes=5000 err=e", "", {}, {}, 1000);
  EXPECT_EQ(run.stdout_dropped, 4000U);
  EXPECT_EQ(run.stderr_dropped, 0U);
  EXPECT_EQ(run.output.stdout_bytes, std::string(1000, 'b'));
  EXPECT_THAT(fixture::format_transcript(run),
              ::testing::HasSubstr("\nstdout (1000 bytes, cut at the 1000 bytes bound: 4000 more bytes drained and "
                                   "dropped):\n| bbbb"));
  EXPECT_THAT(fixture::format_transcript(run), ::testing::HasSubstr("\nstderr (1 bytes):\n| e\n"));
}

}  // namespace
