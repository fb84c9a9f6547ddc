// The process runner on its own (linked without the hook layer): a run ended
// by its deadline or by an interruption kills the child's whole process
// group, grandchildren included, and reports what the child wrote, what was
// still in the pipes included; a run that ends by itself waits for whatever
// still holds its output and then leaves nothing of its group behind; output
// past the capture bound is cut, counted and drained. What only Linux can
// show (a deadline under output that never pauses, a capture that cannot
// grow) is in linux/run_process_linux_test.cpp.

#include "support/process/run_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/process/pipe.hpp"
#include "test_only/by_label.hpp"
#include "test_only/event_fd.hpp"
#include "test_only/forked_child.hpp"
#include "test_only/outer_bound.hpp"
#include "test_only/process_ended.hpp"
#include "unit/process/child_double_command.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

using fixture::process::CompletedProcess;
using fixture::process::RunOptions;
using fixture::process::RunStopped;
using fixture::process::StopConditions;
using fixture::process::StopReason;
using fixture::process::StreamChoice;
using process_test::child_double;
using std::chrono::milliseconds;
using unit_test::OUTER_BOUND;
using Clock = std::chrono::steady_clock;

constexpr milliseconds SHORT_LIMIT{300};

// Waits, at most OUTER_BOUND, for `pid` to end: a killed process may take a
// moment to be gone.
bool ends_soon(pid_t pid) {
  const auto give_up = Clock::now() + OUTER_BOUND;
  while (!unit_test::has_ended(pid)) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

// The pid child_double wrote for its grandchild, on the first line.
std::optional<pid_t> grandchild_pid(const std::string& stdout_bytes) {
  if (stdout_bytes.empty() || stdout_bytes.find('\n') == std::string::npos) return std::nullopt;
  return static_cast<pid_t>(std::stol(stdout_bytes.substr(0, stdout_bytes.find('\n'))));
}

enum class Stop { deadline, interrupt_later, interrupt_before, deadline_before };

struct StopCase {
  const char* label;
  const char* actions;
  Stop stop;
  StopReason reason;
  bool started;
  // The child ended by the kill, not by itself.
  bool child_killed;
  bool has_grandchild;
};

class StoppedRunOnPosix : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedRunOnPosix, KillsTheWholeGroupAndReportsWhatCameOut) {
  const StopCase& c = GetParam();
  unit_test::EventFd interrupt;
  StopConditions stop;
  stop.interrupt = interrupt.fd();
  std::jthread interrupter;
  switch (c.stop) {
    case Stop::deadline: stop.deadline = Clock::now() + SHORT_LIMIT; break;
    case Stop::deadline_before: stop.deadline = Clock::now() - milliseconds(1); break;
    case Stop::interrupt_before: interrupt.signal(); break;
    case Stop::interrupt_later:
      stop.deadline = Clock::now() + OUTER_BOUND;  // only stops a hang
      interrupter = std::jthread([&interrupt] {
        std::this_thread::sleep_for(SHORT_LIMIT);
        interrupt.signal();
      });
      break;
  }

  const auto started = Clock::now();
  std::optional<RunStopped> stopped;
  try {
    (void)fixture::process::run_process(child_double(c.actions), "", stop);
  } catch (const RunStopped& error) {
    stopped = error;
  }
  const auto took = Clock::now() - started;

  if (!stopped.has_value()) {
    FAIL() << "the run ended by itself";
  }
  EXPECT_EQ(stopped->reason(), c.reason);
  EXPECT_LT(took, OUTER_BOUND);
  if (c.stop == Stop::deadline) {
    EXPECT_GE(took, SHORT_LIMIT);
  }
  const std::optional<CompletedProcess>& partial = stopped->partial();
  EXPECT_EQ(partial.has_value(), c.started);
  if (!partial.has_value()) return;

  if (c.child_killed) {
    EXPECT_TRUE(WIFSIGNALED(partial->wait_status) && WTERMSIG(partial->wait_status) == SIGKILL) << partial->wait_status;
  }
  if (c.has_grandchild) {
    const std::optional<pid_t> pid = grandchild_pid(partial->stdout_bytes);
    if (!pid.has_value()) {
      FAIL() << "no grandchild pid on stdout: " << partial->stdout_bytes;
    }
    EXPECT_TRUE(ends_soon(*pid)) << "grandchild " << *pid << " outlived the run";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRunOnPosix,
                         testing::Values(StopCase{"hanging_child_at_deadline", "hang", Stop::deadline,
                                                  StopReason::deadline, true, true, false},
                                         StopCase{"grandchild_holding_stdout_at_deadline", "grandchild", Stop::deadline,
                                                  StopReason::deadline, true, false, true},
                                         StopCase{"hanging_child_and_grandchild_at_deadline", "grandchild hang",
                                                  Stop::deadline, StopReason::deadline, true, true, true},
                                         StopCase{"child_closed_its_streams_and_hangs", "close_streams hang",
                                                  Stop::deadline, StopReason::deadline, true, true, false},
                                         StopCase{"hanging_child_and_grandchild_on_interrupt", "grandchild hang",
                                                  Stop::interrupt_later, StopReason::interrupted, true, true, true},
                                         StopCase{"interrupted_before_the_start", "exit=0", Stop::interrupt_before,
                                                  StopReason::interrupted, false, false, false},
                                         StopCase{"deadline_passed_before_the_start", "exit=0", Stop::deadline_before,
                                                  StopReason::deadline, false, false, false}),
                         unit_test::ByLabel());

TEST(RunProcessOnPosix, RunEndingByItselfLeavesNothingOfItsGroup) {
  const CompletedProcess completed = fixture::process::run_process(child_double("grandchild_detached exit=4"), "",
                                                                   StopConditions{Clock::now() + OUTER_BOUND, -1});
  EXPECT_TRUE(WIFEXITED(completed.wait_status) && WEXITSTATUS(completed.wait_status) == 4) << completed.wait_status;
  const std::optional<pid_t> pid = grandchild_pid(completed.stdout_bytes);
  if (!pid.has_value()) {
    FAIL() << "no grandchild pid on stdout: " << completed.stdout_bytes;
  }
  EXPECT_TRUE(ends_soon(*pid)) << "grandchild " << *pid << " outlived the run";
}

TEST(RunProcessOnPosix, WithinItsLimitsARunReturnsAllItsOutput) {
  const std::string input(1 << 20, 'i');
  const CompletedProcess completed = fixture::process::run_process(child_double("flood=2 echo"), input,
                                                                   StopConditions{Clock::now() + OUTER_BOUND, -1});
  EXPECT_EQ(completed.wait_status, 0);
  EXPECT_EQ(completed.stdout_bytes.size(), (2u << 20) + input.size());
  EXPECT_EQ(completed.stderr_bytes.size(), 2u << 20);
  EXPECT_GT(completed.duration.count(), 0);
}

// Bytes the child wrote before the run was stopped are in the result, even
// when they were still in the pipe as the stop came, on either output. For
// the interruption the child raises the interrupt itself, through its other
// output, right after writing: its bytes are then certainly in the pipe. The
// runner may still read them before it sees the interrupt, and then what it
// takes after the kill is not tried; so the interrupted run is tried a few
// times, and one of them almost surely finds both ready at once.
struct CancelCase {
  const char* label;
  bool by_interrupt;
  // The output the child writes to: 1 or 2.
  int stream;
};

class CancelledRunOnPosix : public testing::TestWithParam<CancelCase> {};

constexpr int INTERRUPTED_TRIES = 40;

TEST_P(CancelledRunOnPosix, KeepsWhatThePipeHeld) {
  const CancelCase& c = GetParam();
  for (int attempt = 0; attempt < (c.by_interrupt ? INTERRUPTED_TRIES : 1); ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    fixture::process::Pipe interrupt = fixture::process::make_pipe();
    RunOptions options;
    std::string actions = c.stream == 1 ? "out=early-bytes " : "err=early-bytes ";
    if (c.by_interrupt) {
      actions += c.stream == 1 ? "err=! " : "out=! ";
      (c.stream == 1 ? options.standard_error : options.standard_output) =
          StreamChoice::descriptor(interrupt.write_end.get());
      options.stop = {Clock::now() + OUTER_BOUND, interrupt.read_end.get()};
    } else {
      options.stop = {Clock::now() + SHORT_LIMIT, -1};
    }
    actions += "hang";

    std::optional<RunStopped> stopped;
    try {
      (void)fixture::process::run_process(child_double(actions), options);
    } catch (const RunStopped& error) {
      stopped = error;
    }

    ASSERT_TRUE(stopped.has_value()) << "the run ended by itself";
    EXPECT_EQ(stopped->reason(), c.by_interrupt ? StopReason::interrupted : StopReason::deadline);
    ASSERT_TRUE(stopped->partial().has_value());
    const CompletedProcess& partial = *stopped->partial();
    ASSERT_EQ(c.stream == 1 ? partial.stdout_bytes : partial.stderr_bytes, "early-bytes");
    EXPECT_EQ(c.stream == 1 ? partial.stdout_dropped : partial.stderr_dropped, 0U);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelledRunOnPosix,
                         testing::Values(CancelCase{"interrupted", true, 1}, CancelCase{"at_deadline", false, 1},
                                         CancelCase{"interrupted_stderr", true, 2},
                                         CancelCase{"at_deadline_stderr", false, 2}),
                         unit_test::ByLabel());

// The child closes one output and exits at once; a process it started still
// holds the other and writes to it later. Without a time limit the run waits
// for that output to end, and does not kill the group before.
struct LateOutputCase {
  const char* label;
  const char* actions;
  const char* expected_stdout;
  const char* expected_stderr;
};

class LateOutputOnPosix : public testing::TestWithParam<LateOutputCase> {};

TEST_P(LateOutputOnPosix, WaitsForAGrandchildThatStillHoldsAnOutput) {
  const LateOutputCase& c = GetParam();
  const CompletedProcess completed = fixture::process::run_process(child_double(c.actions), "");
  EXPECT_EQ(completed.wait_status, 0);
  EXPECT_EQ(completed.stdout_bytes, c.expected_stdout);
  EXPECT_EQ(completed.stderr_bytes, c.expected_stderr);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateOutputOnPosix,
                         testing::Values(LateOutputCase{"holding_stdout", "close=2 late_grandchild=300", "late\n", ""},
                                         LateOutputCase{"holding_stderr", "close=1 late_grandchild=300", "", "late\n"}),
                         unit_test::ByLabel());

// Output past the bound is read and dropped, so the child runs to its end
// (it would block on a full pipe otherwise), and the result says how much.
TEST(RunProcessOnPosix, OutputPastTheBoundIsCutCountedAndDrained) {
  constexpr std::size_t limit = 1000;
  RunOptions options;
  options.capture_limit = limit;
  options.stop = {Clock::now() + OUTER_BOUND, -1};
  const CompletedProcess completed = fixture::process::run_process(child_double("flood=2 out=end"), options);
  EXPECT_TRUE(WIFEXITED(completed.wait_status) && WEXITSTATUS(completed.wait_status) == 0) << completed.wait_status;
  EXPECT_EQ(completed.stdout_bytes, std::string(limit, 'x'));
  EXPECT_EQ(completed.stdout_dropped, (2U << 20) + 3 - limit);
  EXPECT_EQ(completed.stderr_bytes, std::string(limit, 'x'));
  EXPECT_EQ(completed.stderr_dropped, (2U << 20) - limit);
}

// A child that writes without end is drained without end: the deadline
// still ends the run, and what was kept stays within the bound.
TEST(RunProcessOnPosix, EndlessOutputIsDrainedUntilTheDeadline) {
  constexpr std::size_t limit = 4096;
  RunOptions options;
  options.capture_limit = limit;
  options.stop = {Clock::now() + SHORT_LIMIT, -1};
  std::optional<RunStopped> stopped;
  try {
    (void)fixture::process::run_process(child_double("endless"), options);
  } catch (const RunStopped& error) {
    stopped = error;
  }
  ASSERT_TRUE(stopped.has_value()) << "the run ended by itself";
  EXPECT_EQ(stopped->reason(), StopReason::deadline);
  ASSERT_TRUE(stopped->partial().has_value());
  EXPECT_EQ(stopped->partial()->stdout_bytes, std::string(limit, 'e'));
  // More than a pipe holds: the child was not left blocked on a full pipe.
  EXPECT_GT(stopped->partial()->stdout_dropped, std::uint64_t{1} << 20);
}

// A child without output pipes: nothing but its exit ends the run. Without
// a pidfd the runner has to ask for that exit on its own; a runner that only
// waited for the deadline would come back with it, a long time later. The
// deadline is far beyond any start-up on a loaded machine, and the run has
// to end within a third of it.
TEST(RunProcessOnPosix, ChildWithoutOutputPipesIsSeenToExitLongBeforeTheDeadline) {
  constexpr std::chrono::seconds far_deadline{45};
  RunOptions options;
  options.standard_input = StreamChoice::null_device();
  options.standard_output = StreamChoice::null_device();
  options.standard_error = StreamChoice::null_device();
  options.stop = {Clock::now() + far_deadline, -1};
  const auto started = Clock::now();
  std::optional<CompletedProcess> completed;
  try {
    completed = fixture::process::run_process(child_double("exit=3"), options);
  } catch (const RunStopped& error) {
    FAIL() << "the run was stopped: " << error.what();
  }
  const auto took = Clock::now() - started;
  ASSERT_TRUE(completed.has_value());
  EXPECT_TRUE(WIFEXITED(completed->wait_status) && WEXITSTATUS(completed->wait_status) == 3) << completed->wait_status;
  EXPECT_LT(took, far_deadline / 3) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
}

TEST(RunProcessOnPosix, InputForAStreamThatIsNoPipeIsRefused) {
  RunOptions options;
  options.input = "x";
  options.standard_input = StreamChoice::null_device();
  EXPECT_THROW((void)fixture::process::run_process(child_double("exit=0"), options), std::invalid_argument);
}

// A child that asks the terminal for input, as ssh and git ask for a
// passphrase, is not stopped as a background job of the test's terminal
// (SIGTTIN, until the deadline): it has no controlling terminal, so opening
// /dev/tty fails at once. The forked child puts itself where a test program
// run from a shell is: in a session with a terminal.
TEST(RunProcessTestOnPosix, ChildThatReadsTheTerminalFindsNoneAndIsNotStopped) {
  const int status = unit_test::exit_status_of_forked([] {
    if (::setsid() < 0) return 2;
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) return 3;
    const char* name = ::ptsname(terminal);
    // Without O_NOCTTY: it becomes this session's controlling terminal.
    if (name == nullptr || ::open(name, O_RDWR) < 0) return 4;
    const fixture::process::Command reader{
        .program = "sh",
        .search_path = true,
        .arguments = {"-c", "if read -r line </dev/tty; then echo read; else echo no terminal; fi"},
        .environment = {"PATH=/usr/bin:/bin"}};
    const CompletedProcess completed = fixture::process::run_process(reader, "", {Clock::now() + OUTER_BOUND});
    return completed.stdout_bytes == "no terminal\n" ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "2-4: no terminal could be set up; 1: the child read or was stopped";
}

}  // namespace
