// How a run ends when its tests do not: interrupted by a signal it dies by
// that signal after closing its reports, and past a time limit it ends with
// 101 and a complete report. Seen from outside, through interrupt_demo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "unit/by_label.hpp"
#include "xml_well_formed.hpp"

extern char** environ;

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL
using Clock = std::chrono::steady_clock;

// A run of interrupt_demo, its standard output in a file and its standard
// error on a pipe. Killed and reaped on every exit path.
class DemoRun {
 public:
  explicit DemoRun(const std::vector<std::string>& args) {
    std::string pattern = (std::filesystem::temp_directory_path() / "harness-run-end-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    err_read_ = err[0];
    const int out = ::open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    std::vector<std::string> strings = {INTERRUPT_DEMO_PATH};
    strings.reserve(args.size() + 1);
    for (const std::string& arg : args) strings.push_back(replace_dir(arg));
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& arg : strings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error = ::posix_spawn(&pid_, INTERRUPT_DEMO_PATH, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out);
    ::close(err[1]);
    if (error != 0) throw std::runtime_error("posix_spawn interrupt_demo failed");
  }
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;
  ~DemoRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(err_read_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Reads standard error until `line` has come, for 10 s at most.
  [[nodiscard]] bool wait_for_line(const std::string& line) {
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (err_.find(line + "\n") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
      if (left <= 0) return false;
      pollfd fd{err_read_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[512];
      const ssize_t count = ::read(err_read_, buffer, sizeof buffer);
      if (count <= 0) return false;
      err_.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }

  void send(int signal) const { ::kill(pid_, signal); }

  // The wait status, or -1 when the run has not ended within 20 s (an outer
  // bound against a hang, not a timing check).
  [[nodiscard]] int wait() {
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (Clock::now() < give_up) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  [[nodiscard]] std::string file(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  // "@" in an argument stands for the run's own directory.
  std::string replace_dir(std::string arg) const {
    if (const auto at = arg.find('@'); at != std::string::npos) arg.replace(at, 1, dir_.string());
    return arg;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int err_read_ = -1;
  std::string err_;
};

nlohmann::json last_json_line(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::string last;
  while (std::getline(lines, line)) last = line;
  return nlohmann::json::parse(last);
}

struct SignalCase {
  const char* label;
  int signal;
  const char* test;     // the test that is running when the signal comes
  const char* message;  // its failure message
};

class InterruptedRunTest : public testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedRunTest, ClosesEveryReportThenDiesByTheSameSignal) {
  const SignalCase& c = GetParam();
  DemoRun run({"--format", "json", "--test-threads", "1", "--report", "junit=@/r.xml", "--exact", c.test, "c_passes"});
  ASSERT_TRUE(run.wait_for_line(std::string("ready ") + c.test));
  run.send(c.signal);
  const int status = run.wait();

  ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  const std::string json = run.file("stdout");
  const nlohmann::json last = last_json_line(json);
  EXPECT_EQ(last["type"], "suite") << json;
  EXPECT_EQ(last["event"], "failed") << json;
  EXPECT_EQ(last["failed"], 1) << json;
  EXPECT_EQ(last["ignored"], 1) << json;  // c_passes, never started
  EXPECT_NE(json.find(c.message), std::string::npos) << json;

  const std::string junit = run.file("r.xml");
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find("errors=\"1\""), std::string::npos) << junit;
  EXPECT_NE(junit.find("<skipped message=\"not run: interrupted by"), std::string::npos) << junit;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedRunTest,
    testing::Values(SignalCase{"sigterm_heeded", SIGTERM, "a_waits_for_interrupt", "interrupted by SIGTERM"},
                    SignalCase{"sigint_heeded", SIGINT, "a_waits_for_interrupt", "interrupted by SIGINT"},
                    SignalCase{"sighup_heeded", SIGHUP, "a_waits_for_interrupt", "interrupted by SIGHUP"},
                    SignalCase{"sigterm_ignored_by_the_test", SIGTERM, "b_ignores_everything",
                               "interrupted by SIGTERM; the test did not end within 1 s and its thread was abandoned"}),
    unit_test::ByLabel());

TEST(InterruptedRunTest, ASecondSignalEndsTheRunAtOnce) {
  DemoRun run({"--format", "json", "--exact", "b_ignores_everything"});
  ASSERT_TRUE(run.wait_for_line("ready b_ignores_everything"));
  run.send(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  run.send(SIGINT);
  const int status = run.wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(TimedOutRunTest, EndsWith101AndACompleteReportWhenATestNeverEnds) {
  DemoRun run({"--format", "junit", "--test-timeout", "1", "--logfile", "@/run.log", "--exact", "b_ignores_everything",
               "c_passes"});
  const int status = run.wait();

  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 101);
  const std::string junit = run.file("stdout");
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find("<failure message=\"test timed out after 1 s and did not end within 1 s more; its thread was "
                       "abandoned\" type=\"assertion\">"),
            std::string::npos)
      << junit;
  EXPECT_NE(junit.find("<system-out>ignoring everything\n</system-out>"), std::string::npos) << junit;
  EXPECT_NE(run.file("run.log").find("ok c_passes\n"), std::string::npos);
}

}  // namespace
