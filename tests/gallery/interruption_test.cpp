// A run interrupted while a hook hangs, by any signal sent from outside
// whose default action ends a process (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU), closes its report,
// leaves no process of the hook's group and nothing in the temporary
// directory, and dies by the same signal, as shells and CI expect.

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "hook_processes.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"

namespace gallery {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

namespace fs = std::filesystem;

struct SignalCase {
  std::string label;
  int signal_number;
};

class Interruption : public testing::TestWithParam<SignalCase> {};

TEST_P(Interruption, ClosesTheReportCleansUpAndDiesBySignal) {
  const int signal_number = GetParam().signal_number;
  // SIGQUIT and SIGXCPU dump core by default: none is wanted of a run that
  // ends as asked. The limit reaches the program through the spawn.
  const rlimit no_core{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0) << "setrlimit: " << ::strerror(errno);
  const HookMarkers markers;
  const fixture::TempDir tmpdir;
  RunningProgram program(marked_request("hangs", tmpdir.path(), markers, {"--format", "json", "--test-threads", "1"}));
  ASSERT_TRUE(markers.wait_for_first(PROGRAM_RUN_BOUND)) << "the hanging hook did not start";
  ASSERT_EQ(::kill(program.pid(), signal_number), 0) << "kill: " << ::strerror(errno);
  const ProgramResult run = program.finish();

  ASSERT_TRUE(WIFSIGNALED(run.wait_status)) << describe_wait_status(run.wait_status) << "\n" << run.stderr_bytes;
  EXPECT_EQ(WTERMSIG(run.wait_status), signal_number);
  const JsonReport report = parse_json_report(run.stdout_bytes);
  ASSERT_TRUE(report.suite_end.has_value()) << "the JSON report was not closed:\n" << shortened(run.stdout_bytes);
  EXPECT_EQ(report.suite_end.value_or(nlohmann::json::object()).value("event", ""), "failed");
  // The test whose hook was running is failed with the signal named.
  const std::string signal_name = std::string("SIG") + ::sigabbrev_np(signal_number);
  std::size_t interrupted = 0;
  for (const auto& [name, result] : report.results) {
    interrupted += result["event"] == "failed" && result.value("stdout", "").find(signal_name) != std::string::npos;
  }
  EXPECT_EQ(interrupted, 1U) << signal_name << "\n" << shortened(run.stdout_bytes);
  EXPECT_EQ(survivors(markers, SURVIVOR_GRACE), "") << "processes of the hook's group outlived the run";
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the suite left files in the temporary directory";
}

INSTANTIATE_TEST_SUITE_P(Gallery, Interruption,
                         testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGQUIT", SIGQUIT},
                                         SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGUSR2", SIGUSR2},
                                         SignalCase{"SIGALRM", SIGALRM}, SignalCase{"SIGVTALRM", SIGVTALRM},
                                         SignalCase{"SIGPROF", SIGPROF}, SignalCase{"SIGXCPU", SIGXCPU}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace gallery
