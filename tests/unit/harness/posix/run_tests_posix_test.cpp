// What run_tests puts right of the signal dispositions it finds, and gives
// back: SIGCHLD and SIGPIPE, which Windows does not have.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#include "harness/run.hpp"
#include "os/process_start.hpp"
#include "run_captured.hpp"
#include "test_only/scoped_env.hpp"

namespace run_tests_posix_test {
namespace {

using harness::TestRecord;
using harness_test::record;
using harness_test::run_captured;
using unit_test::ScopedEnv;

class RunTestsTestOnPosix : public testing::Test {
 protected:
  ScopedEnv no_thread_variable_{"QOR_TEST_THREADS", nullptr};
  ScopedEnv no_time_limit_variable_{"QOR_TEST_TIMEOUT", nullptr};
};

using SignalHandler = void (*)(int);

// The handler a signal has in this process now.
SignalHandler disposition_of(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

// SIG_ERR until the test's body has run.
std::atomic<SignalHandler> g_sigchld_in_the_run{SIG_ERR};
std::atomic<SignalHandler> g_sigpipe_in_the_run{SIG_ERR};
void notes_the_dispositions() {
  g_sigchld_in_the_run = disposition_of(SIGCHLD);
  g_sigpipe_in_the_run = disposition_of(SIGPIPE);
}
constexpr TestRecord NOTES_DISPOSITIONS[] = {record("notes", &notes_the_dispositions)};

// The dispositions run_tests puts right are its own while the call lasts:
// a program that calls it and goes on finds what it had before.
TEST_F(RunTestsTestOnPosix, GivesBackTheSignalDispositionsItFound) {
  g_sigchld_in_the_run = SIG_ERR;
  g_sigpipe_in_the_run = SIG_ERR;
  const os::ScopedSignalDisposition ignored_child(SIGCHLD, SIG_IGN);
  const os::ScopedSignalDisposition default_pipe(SIGPIPE, SIG_DFL);
  const auto run = run_captured(NOTES_DISPOSITIONS, {});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(g_sigchld_in_the_run.load(), SIG_DFL) << "SIGCHLD while the tests ran";
  EXPECT_EQ(g_sigpipe_in_the_run.load(), SIG_IGN) << "SIGPIPE while the tests ran";
  EXPECT_EQ(disposition_of(SIGCHLD), SIG_IGN) << "SIGCHLD after the call: not the ignored one it found";
  EXPECT_EQ(disposition_of(SIGPIPE), SIG_DFL) << "SIGPIPE after the call: not the default it found";
}

}  // namespace
}  // namespace run_tests_posix_test
