// The process runner on Windows, with child_double (test_only/windows) as
// the child: a run ended by its deadline or an interruption ends the child's
// whole job, grandchildren included, and reports what the child wrote; a run
// that ends by itself waits for whatever still holds its output; output past
// the bound is cut, counted and drained; the child gets its arguments byte
// for byte, the environment it is given and nothing else, and no handle but
// its three streams; a child ended by an exception is reported by its
// NTSTATUS and name.

#include "support/process/run_process.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "os/windows/unique_handle.hpp"
#include "os/windows/wide_text.hpp"
#include "support/process/spawned_child.hpp"
#include "support/process/wait_status.hpp"
#include "test_only/by_label.hpp"
#include "test_only/outer_bound.hpp"
#include "test_only/scratch_dir.hpp"
#include "unit/process/child_double_command.hpp"

namespace run_process_windows_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

namespace fs = std::filesystem;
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

// Long enough for a child and a grandchild to start and write under wine
// with a running wineserver (each start about 0.1-0.3 s), so that a run
// stopped at it has seen what the children wrote first.
constexpr milliseconds SHORT_LIMIT{3000};

// The exit code of a process ended with its job.
constexpr fixture::process::WaitStatus KILLED = 1;

// A manual-reset event: the run's interruption as the harness hands it over.
// Named, so that a child can signal it too (child_double's set_event).
class Interrupt {
 public:
  Interrupt() : name_(unique_name()), event_(CreateEventW(nullptr, TRUE, FALSE, os::to_wide(name_).c_str())) {
    if (!event_.valid()) throw std::runtime_error("CreateEventW " + name_ + " failed");
  }
  void signal() const { SetEvent(event_.get()); }
  [[nodiscard]] os::WaitHandle handle() const noexcept { return event_.get(); }
  [[nodiscard]] const std::string& name() const noexcept { return name_; }

 private:
  static std::string unique_name() {
    static int count = 0;
    return "Local\\qor-run-process-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
  }

  std::string name_;
  os::UniqueHandle event_;
};

// Waits, at most OUTER_BOUND, for the process `pid` to end: a killed process
// may take a moment to be gone. True for a process that is gone already.
bool ends_soon(unsigned long pid) {
  const os::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process.valid()) return GetLastError() == ERROR_INVALID_PARAMETER;
  const auto bound = std::chrono::duration_cast<milliseconds>(OUTER_BOUND).count();
  return WaitForSingleObject(process.get(), static_cast<DWORD>(bound)) == WAIT_OBJECT_0;
}

// The process id child_double wrote for its grandchild, on the first line.
std::optional<unsigned long> grandchild_pid(const std::string& stdout_bytes) {
  const std::size_t line_end = stdout_bytes.find('\n');
  if (line_end == std::string::npos || line_end == 0) return std::nullopt;
  return std::stoul(stdout_bytes.substr(0, line_end));
}

// The words child_double writes of its argv and environment, each ended by
// a NUL.
std::vector<std::string> words_of(std::string_view bytes) {
  std::vector<std::string> words;
  for (std::size_t end; (end = bytes.find('\0')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
    words.emplace_back(bytes.substr(0, end));
  }
  EXPECT_EQ(bytes, "") << "output must end with a NUL";
  return words;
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

class StoppedRunOnWindows : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedRunOnWindows, EndsTheWholeJobAndReportsWhatCameOut) {
  const StopCase& c = GetParam();
  const Interrupt interrupt;
  StopConditions stop;
  stop.interrupt = interrupt.handle();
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
    EXPECT_EQ(partial->wait_status, KILLED) << fixture::process::describe_wait_status(partial->wait_status);
  }
  if (c.has_grandchild) {
    const std::optional<unsigned long> pid = grandchild_pid(partial->stdout_bytes);
    if (!pid.has_value()) {
      FAIL() << "no grandchild pid on stdout: " << partial->stdout_bytes;
    }
    EXPECT_TRUE(ends_soon(*pid)) << "grandchild " << *pid << " outlived the run";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRunOnWindows,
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

TEST(RunProcessOnWindows, RunEndingByItselfLeavesNothingOfItsJob) {
  const CompletedProcess completed = fixture::process::run_process(child_double("grandchild_detached exit=4"), "",
                                                                   StopConditions{Clock::now() + OUTER_BOUND, nullptr});
  EXPECT_EQ(completed.wait_status, 4U);
  const std::optional<unsigned long> pid = grandchild_pid(completed.stdout_bytes);
  if (!pid.has_value()) {
    FAIL() << "no grandchild pid on stdout: " << completed.stdout_bytes;
  }
  EXPECT_TRUE(ends_soon(*pid)) << "grandchild " << *pid << " outlived the run";
}

TEST(RunProcessOnWindows, WithinItsLimitsARunReturnsAllItsOutput) {
  const std::string input(1 << 20, 'i');
  const CompletedProcess completed = fixture::process::run_process(child_double("flood=2 echo"), input,
                                                                   StopConditions{Clock::now() + OUTER_BOUND, nullptr});
  EXPECT_EQ(completed.wait_status, 0U);
  EXPECT_EQ(completed.stdout_bytes.size(), (2U << 20) + input.size());
  EXPECT_EQ(completed.stderr_bytes.size(), 2U << 20);
  EXPECT_GT(completed.duration.count(), 0);
}

// What the child wrote before the deadline is in the result, on either
// output, though the child never exited.
TEST(RunProcessOnWindows, RunStoppedAtTheDeadlineKeepsWhatThePipesHeld) {
  RunOptions options;
  options.stop = {Clock::now() + SHORT_LIMIT, nullptr};
  std::optional<RunStopped> stopped;
  try {
    (void)fixture::process::run_process(child_double("out=early-out err=early-err hang"), options);
  } catch (const RunStopped& error) {
    stopped = error;
  }
  ASSERT_TRUE(stopped.has_value()) << "the run ended by itself";
  ASSERT_TRUE(stopped->partial().has_value());
  EXPECT_EQ(stopped->partial()->stdout_bytes, "early-out");
  EXPECT_EQ(stopped->partial()->stderr_bytes, "early-err");
}

// Bytes the child wrote before the run was interrupted are in the result,
// on either output, even when they came as the interruption did: the child
// signals the interruption itself right after writing, and a read that had
// completed but was not taken up yet is taken after the job is ended. The
// runner may take the bytes before it sees the interruption, and then what
// it takes after the end is not tried; so the run is tried a few times, and
// one of them almost surely finds both ready at once.
struct CancelCase {
  const char* label;
  // The output the child writes to: 1 or 2.
  int stream;
};

class InterruptedRunOnWindows : public testing::TestWithParam<CancelCase> {};

constexpr int INTERRUPTED_TRIES = 20;

TEST_P(InterruptedRunOnWindows, KeepsWhatThePipeHeld) {
  const CancelCase& c = GetParam();
  for (int attempt = 0; attempt < INTERRUPTED_TRIES; ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    const Interrupt interrupt;
    const std::string actions =
        std::string(c.stream == 1 ? "out" : "err") + "=early-bytes set_event=" + interrupt.name() + " hang";
    std::optional<RunStopped> stopped;
    try {
      (void)fixture::process::run_process(child_double(actions), "", {Clock::now() + OUTER_BOUND, interrupt.handle()});
    } catch (const RunStopped& error) {
      stopped = error;
    }
    ASSERT_TRUE(stopped.has_value()) << "the run ended by itself";
    EXPECT_EQ(stopped->reason(), StopReason::interrupted);
    ASSERT_TRUE(stopped->partial().has_value());
    const CompletedProcess& partial = *stopped->partial();
    ASSERT_EQ(c.stream == 1 ? partial.stdout_bytes : partial.stderr_bytes, "early-bytes");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedRunOnWindows,
                         testing::Values(CancelCase{"stdout", 1}, CancelCase{"stderr", 2}), unit_test::ByLabel());

// The child closes one output and exits at once; a process it started still
// holds the other and writes to it later. Without a time limit the run waits
// for that output to end, and does not end the job before.
struct LateOutputCase {
  const char* label;
  const char* actions;
  const char* expected_stdout;
  const char* expected_stderr;
};

class LateOutputOnWindows : public testing::TestWithParam<LateOutputCase> {};

TEST_P(LateOutputOnWindows, WaitsForAGrandchildThatStillHoldsAnOutput) {
  const LateOutputCase& c = GetParam();
  const CompletedProcess completed = fixture::process::run_process(child_double(c.actions), "");
  EXPECT_EQ(completed.wait_status, 0U);
  EXPECT_EQ(completed.stdout_bytes, c.expected_stdout);
  EXPECT_EQ(completed.stderr_bytes, c.expected_stderr);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateOutputOnWindows,
                         testing::Values(LateOutputCase{"holding_stdout", "close=2 late_grandchild=300", "late\n", ""},
                                         LateOutputCase{"holding_stderr", "close=1 late_grandchild=300", "", "late\n"}),
                         unit_test::ByLabel());

TEST(RunProcessOnWindows, OutputPastTheBoundIsCutCountedAndDrained) {
  constexpr std::size_t limit = 1000;
  RunOptions options;
  options.capture_limit = limit;
  options.stop = {Clock::now() + OUTER_BOUND, nullptr};
  const CompletedProcess completed = fixture::process::run_process(child_double("flood=2 out=end"), options);
  EXPECT_EQ(completed.wait_status, 0U);
  EXPECT_EQ(completed.stdout_bytes, std::string(limit, 'x'));
  EXPECT_EQ(completed.stdout_dropped, (2U << 20) + 3 - limit);
  EXPECT_EQ(completed.stderr_bytes, std::string(limit, 'x'));
  EXPECT_EQ(completed.stderr_dropped, (2U << 20) - limit);
}

TEST(RunProcessOnWindows, EndlessOutputIsDrainedUntilTheDeadline) {
  constexpr std::size_t limit = 4096;
  RunOptions options;
  options.capture_limit = limit;
  options.stop = {Clock::now() + SHORT_LIMIT, nullptr};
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

// A child without output pipes: nothing but its exit ends the run, which
// must not wait for the deadline.
TEST(RunProcessOnWindows, ChildWithoutOutputPipesIsSeenToExitLongBeforeTheDeadline) {
  constexpr std::chrono::seconds far_deadline{45};
  RunOptions options;
  options.standard_input = StreamChoice::null_device();
  options.standard_output = StreamChoice::null_device();
  options.standard_error = StreamChoice::null_device();
  options.stop = {Clock::now() + far_deadline, nullptr};
  const auto started = Clock::now();
  const CompletedProcess completed = fixture::process::run_process(child_double("exit=3"), options);
  EXPECT_EQ(completed.wait_status, 3U);
  EXPECT_LT(Clock::now() - started, far_deadline / 3);
}

TEST(RunProcessOnWindows, InputForAStreamThatIsNoPipeIsRefused) {
  RunOptions options;
  options.input = "x";
  options.standard_input = StreamChoice::null_device();
  EXPECT_THROW((void)fixture::process::run_process(child_double("exit=0"), options), std::invalid_argument);
}

// The child's C runtime splits its command line back into exactly the
// arguments given: quotes, backslashes before quotes and at the end, tabs,
// empty words and letters beyond ASCII.
TEST(RunProcessOnWindows, ArgumentsReachTheChildByteForByte) {
  fixture::process::Command command = child_double("argv");
  command.arguments = {"",
                       "two words",
                       "tab\there",
                       "say \"hi\"",
                       "C:\\dir\\",
                       "\\\"",
                       "a\\\\\"b",
                       "end \\\\",
                       "\xC3\xBCn\xC3\xAF c\xC3\xB6"
                       "d\xC3\xA9",
                       "\xF0\x9F\x98\x80"};
  const CompletedProcess completed =
      fixture::process::run_process(command, "", StopConditions{Clock::now() + OUTER_BOUND, nullptr});
  ASSERT_EQ(completed.wait_status, 0U) << completed.stderr_bytes;
  const std::vector<std::string> seen = words_of(completed.stdout_bytes);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()), command.arguments);
}

// The child's environment is the list given, in the order Windows keeps it,
// and nothing of the test process's own beside it.
TEST(RunProcessOnWindows, ChildGetsTheEnvironmentGivenAndNothingElse) {
  SetEnvironmentVariableW(L"QOR_ONLY_IN_THE_TEST_PROCESS", L"1");
  fixture::process::Command command;
  command.program = CHILD_DOUBLE_PATH;
  command.environment = {"b=2", "CHILD_DOUBLE_ACTIONS=env", "a=1", "QOR_H\xC3\x96ME=C:\\h\xC3\xB6me dir"};
  const CompletedProcess completed =
      fixture::process::run_process(command, "", StopConditions{Clock::now() + OUTER_BOUND, nullptr});
  SetEnvironmentVariableW(L"QOR_ONLY_IN_THE_TEST_PROCESS", nullptr);
  ASSERT_EQ(completed.wait_status, 0U) << completed.stderr_bytes;
  const std::vector<std::string> seen = words_of(completed.stdout_bytes);
  // Wine may add its own variables; those given come in Windows' order.
  std::vector<std::string> given;
  for (const std::string& entry : seen) {
    if (std::find(command.environment.begin(), command.environment.end(), entry) != command.environment.end()) {
      given.push_back(entry);
    }
    EXPECT_FALSE(entry.starts_with("QOR_ONLY_IN_THE_TEST_PROCESS=")) << "inherited: " << entry;
  }
  EXPECT_EQ(given, (std::vector<std::string>{"a=1", "b=2", "CHILD_DOUBLE_ACTIONS=env",
                                             "QOR_H\xC3\x96ME=C:\\h\xC3\xB6me dir"}));
}

// A child ended by an exception ends with its NTSTATUS, reported by name.
struct ExceptionCase {
  const char* label;
  const char* actions;
  fixture::process::WaitStatus status;
  const char* described;
};

class EndedByException : public testing::TestWithParam<ExceptionCase> {};

TEST_P(EndedByException, IsReportedWithTheStatusName) {
  const ExceptionCase& c = GetParam();
  const CompletedProcess completed =
      fixture::process::run_process(child_double(c.actions), "", StopConditions{Clock::now() + OUTER_BOUND, nullptr});
  EXPECT_EQ(completed.wait_status, c.status);
  EXPECT_EQ(fixture::process::describe_wait_status(completed.wait_status), c.described);
  EXPECT_EQ(fixture::process::exit_code_of(completed.wait_status), std::nullopt);
  EXPECT_EQ(fixture::process::ending_exception_of(completed.wait_status), c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndedByException,
                         testing::Values(ExceptionCase{"access_violation", "exit=0xC0000005", 0xC0000005UL,
                                                       "exception: 0xC0000005 (STATUS_ACCESS_VIOLATION)"},
                                         ExceptionCase{"stack_overflow", "exit=0xC00000FD", 0xC00000FDUL,
                                                       "exception: 0xC00000FD (STATUS_STACK_OVERFLOW)"},
                                         ExceptionCase{"control_c", "exit=0xC000013A", 0xC000013AUL,
                                                       "exception: 0xC000013A (STATUS_CONTROL_C_EXIT)"},
                                         ExceptionCase{"unnamed_error_status", "exit=0xC0FFEE01", 0xC0FFEE01UL,
                                                       "exception: 0xC0FFEE01"}),
                         unit_test::ByLabel());

// A program whose path holds spaces and letters beyond ASCII starts, and
// its home reaches it as given.
TEST(RunProcessOnWindows, ProgramPathWithSpacesAndNonAsciiLettersStarts) {
  const unit_test::ScratchDir scratch;
  const fs::path directory = scratch.path() / fs::path(L"dir with sp\u00E4ces \u00FCn\u00EF");
  fs::create_directories(directory);
  const fs::path program = directory / fs::path(L"child d\u00F6uble.exe");
  fs::copy_file(fs::path(CHILD_DOUBLE_PATH), program);
  fixture::process::Command command = child_double("argv");
  command.program = os::to_utf8(program.native());
  command.arguments = {os::to_utf8(directory.native())};
  const CompletedProcess completed =
      fixture::process::run_process(command, "", StopConditions{Clock::now() + OUTER_BOUND, nullptr});
  ASSERT_EQ(completed.wait_status, 0U) << completed.stderr_bytes;
  const std::vector<std::string> seen = words_of(completed.stdout_bytes);
  ASSERT_GE(seen.size(), 2U);
  EXPECT_EQ(seen[1], os::to_utf8(directory.native()));
}

// A start that cannot run its program fails naming the call and the
// program, with the system's reason, and leaves nothing behind.
struct FailedStartCase {
  const char* label;
  const char* program;
  bool search_path;
  unsigned long error;
};

class FailedStartOnWindows : public testing::TestWithParam<FailedStartCase> {};

TEST_P(FailedStartOnWindows, NamesTheCallAndTheProgram) {
  const FailedStartCase& c = GetParam();
  fixture::process::Command command = child_double("exit=0");
  command.program = c.program;
  command.search_path = c.search_path;
  std::optional<std::system_error> failure;
  try {
    (void)fixture::process::run_process(command, "", StopConditions{Clock::now() + OUTER_BOUND, nullptr});
  } catch (const std::system_error& error) {
    failure = error;
  }
  ASSERT_TRUE(failure.has_value()) << "the start succeeded";
  EXPECT_EQ(static_cast<unsigned long>(failure->code().value()), c.error) << failure->what();
  EXPECT_THAT(failure->what(), ::testing::StartsWith(std::string("CreateProcessW ") + c.program + ": "));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedStartOnWindows,
                         testing::Values(FailedStartCase{"missing_program", "C:\\no such directory\\missing.exe", false,
                                                         ERROR_PATH_NOT_FOUND},
                                         FailedStartCase{"program_in_no_directory_of_path", "qor-no-such-program", true,
                                                         ERROR_FILE_NOT_FOUND}),
                         unit_test::ByLabel());

// An inheritable handle the test process holds, as careless code elsewhere
// in a test process might make one, does not reach the child: once the test
// process closes its write end of a pipe, the pipe has no writer left,
// while the child still runs.
TEST(SpawnOnWindows, OnlyTheThreeStreamsAreInherited) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
  const os::UniqueHandle reader(read_end);
  os::UniqueHandle writer(write_end);

  fixture::process::SpawnedChild child = fixture::process::spawn(
      child_double("hang"), {StreamChoice::null_device(), StreamChoice::null_device(), StreamChoice::null_device()});
  writer.reset();
  DWORD available = 0;
  const BOOL peeked = PeekNamedPipe(reader.get(), nullptr, 0, nullptr, &available, nullptr);
  const DWORD error = peeked ? ERROR_SUCCESS : GetLastError();
  EXPECT_FALSE(child.exited());
  child.kill_group();
  EXPECT_EQ(child.wait(), KILLED);
  EXPECT_FALSE(peeked) << "the child holds the test process's inheritable write end";
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

}  // namespace
}  // namespace run_process_windows_test
