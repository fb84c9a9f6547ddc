// The process runner on its own (linked without the hook layer): a run ended
// by its deadline or by an interruption kills the child's whole process
// group, grandchildren included, and reports what the child wrote; a run
// that ends by itself leaves nothing of its group behind.

#include "support/process/run_process.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/process/environment_list.hpp"
#include "support/process/event_fd.hpp"

namespace {

using fixture::process::Command;
using fixture::process::CompletedProcess;
using fixture::process::RunStopped;
using fixture::process::StopConditions;
using fixture::process::StopReason;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Only stops a hang of the code under test; no test asserts on speed.
constexpr std::chrono::seconds OUTER_BOUND{30};
constexpr milliseconds SHORT_LIMIT{300};

Command child_double(const std::string& actions) {
  fixture::process::EnvironmentList environment = fixture::process::EnvironmentList::snapshot();
  environment.set("CHILD_DOUBLE_ACTIONS", actions);
  Command command;
  command.program = CHILD_DOUBLE_PATH;
  command.environment = environment.entries();
  return command;
}

// True once `pid` has ended: gone, or a zombie that nobody has reaped yet
// (an init that does not reap would leave it so).
bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const std::size_t after_name = line.rfind(')');
  return after_name != std::string::npos && line.size() > after_name + 2 && line[after_name + 2] == 'Z';
}

// Waits, at most OUTER_BOUND, for `pid` to end: a killed process may take a
// moment to be gone.
bool ends_soon(pid_t pid) {
  const auto give_up = Clock::now() + OUTER_BOUND;
  while (!has_ended(pid)) {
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
  const char* name;
  const char* actions;
  Stop stop;
  StopReason reason;
  bool started;
  // The child ended by the kill, not by itself.
  bool child_killed;
  bool has_grandchild;
};

// Names the case in failure messages instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const StopCase& test_case) { return out << test_case.name; }

class StoppedRun : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedRun, KillsTheWholeGroupAndReportsWhatCameOut) {
  const StopCase& c = GetParam();
  fixture::process::EventFd interrupt;
  StopConditions stop;
  stop.interrupt_fd = interrupt.fd();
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

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRun,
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
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(RunProcess, RunEndingByItselfLeavesNothingOfItsGroup) {
  const CompletedProcess completed = fixture::process::run_process(child_double("grandchild_detached exit=4"), "",
                                                                   StopConditions{Clock::now() + OUTER_BOUND, -1});
  EXPECT_TRUE(WIFEXITED(completed.wait_status) && WEXITSTATUS(completed.wait_status) == 4) << completed.wait_status;
  const std::optional<pid_t> pid = grandchild_pid(completed.stdout_bytes);
  if (!pid.has_value()) {
    FAIL() << "no grandchild pid on stdout: " << completed.stdout_bytes;
  }
  EXPECT_TRUE(ends_soon(*pid)) << "grandchild " << *pid << " outlived the run";
}

TEST(RunProcess, WithinItsLimitsARunReturnsAllItsOutput) {
  const std::string input(1 << 20, 'i');
  const CompletedProcess completed = fixture::process::run_process(child_double("flood=2 echo"), input,
                                                                   StopConditions{Clock::now() + OUTER_BOUND, -1});
  EXPECT_EQ(completed.wait_status, 0);
  EXPECT_EQ(completed.stdout_bytes.size(), (2u << 20) + input.size());
  EXPECT_EQ(completed.stderr_bytes.size(), 2u << 20);
  EXPECT_GT(completed.duration.count(), 0);
}

}  // namespace
