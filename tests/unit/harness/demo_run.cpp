/*
 * Runs a program as a child process: the constructor sends its standard output to a file in a
 * scratch directory and its standard error into a pipe, then spawns it. Text leaves the pipe
 * through read_err alone, which wait_for_line and wait both call, so they share the buffer err_.
 * Once wait has reaped the child it sets pid_ to -1, and the destructor then has nothing to kill.
 */
#include "demo_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace harness_test {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers refer into `strings`, which must outlive them unchanged; the closing null marks the
// end of argv and envp for posix_spawn.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

DemoRun::DemoRun(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra_environment) {
  std::string pattern = (std::filesystem::temp_directory_path() / "harness-demo-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  err_read_ = err[0];
  const int out = ::open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

  std::vector<std::string> arg_strings = {program};
  arg_strings.reserve(args.size() + 1);
  for (const std::string& arg : args) arg_strings.push_back(replace_dir(arg));
  std::vector<std::string> env_strings;
  env_strings.reserve(extra_environment.size());
  for (const std::string& entry : extra_environment) env_strings.push_back(replace_dir(entry));
  // The name keeps its '=': "PATH=/bin" gives "PATH=", which an extra "PATHS=x" does not match.
  const auto replaced = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    return std::any_of(extra_environment.begin(), extra_environment.end(),
                       [&](const std::string& extra) { return extra.starts_with(name); });
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replaced(*entry)) env_strings.emplace_back(*entry);
  }
  std::vector<char*> argv = pointers_to(arg_strings);
  std::vector<char*> envp = pointers_to(env_strings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A spawned process inherits blocked and ignored signals, so both are reset here; otherwise a
  // signal that the parent ignores would have no effect on the child.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int error = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  // The parent's write end must be closed as well, or read_err would never see end of file after
  // the child exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out);
  ::close(err[1]);
  if (error != 0) throw std::runtime_error("posix_spawn " + program + " failed");
}

DemoRun::~DemoRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(err_read_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

// False means that no text came: a timeout, a failed poll, or the end of the pipe. Only the last,
// or a failed read, sets err_ended_.
bool DemoRun::read_err(int timeout_ms) {
  if (err_ended_) return false;
  pollfd fd{err_read_, POLLIN, 0};
  if (::poll(&fd, 1, timeout_ms) <= 0) return false;
  char buffer[512];
  const ssize_t count = ::read(err_read_, buffer, sizeof buffer);
  if (count <= 0) {
    err_ended_ = true;
    return false;
  }
  err_.append(buffer, static_cast<std::size_t>(count));
  return true;
}

// Searches everything read so far, so a line that came before the call counts at once. Gives up
// after 10 s, or sooner when the pipe ends.
bool DemoRun::wait_for_line(const std::string& line) {
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (err_.find(line + "\n") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
    if (left <= 0 || !read_err(static_cast<int>(left))) return false;
  }
  return true;
}

void DemoRun::send(int signal) const { ::kill(pid_, signal); }

// Returns the raw wait status, not the exit code. After a timeout it returns -1 and leaves the
// child running, for a later call or the destructor.
int DemoRun::wait(int seconds) {
  const auto give_up = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (Clock::now() < give_up) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // The child may have written just before it ended, so what is left in the pipe is collected
      // too.
      while (read_err(0)) {
      }
      return status;
    }
    // Drains standard error meanwhile, so that a full pipe never holds the
    // run up; sleeps when there is nothing to read.
    if (!read_err(10)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

std::string DemoRun::file(const char* name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string DemoRun::replace_dir(std::string text) const {
  // Only the first '@' is replaced: "junit=@/a@b" keeps its second one.
  if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir_.string());
  return text;
}

}  // namespace harness_test
