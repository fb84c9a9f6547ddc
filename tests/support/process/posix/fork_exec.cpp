#include "support/process/posix/fork_exec.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

#include "os/posix/blocked_signals.hpp"
#include "os/spawn_lock.hpp"
#include "os/system_call.hpp"
#include "support/process/pipe.hpp"
#include "support/process/posix/open_descriptors.hpp"

namespace fixture::process {

namespace {

// Above the highest signal number of every system the runner is built for
// (64 on Linux, 31 on macOS, 128 on FreeBSD). sigaction() refuses the
// numbers that name no signal, and SIGKILL and SIGSTOP, which is harmless.
constexpr int HIGHEST_SIGNAL_RESET = 128;

// The exit status of a child whose start failed; the parent reaps it and
// reports the failure itself.
constexpr int START_FAILED = 127;

enum class ChildStep : int { session = 1, stream, null_device, exec };

// What the child writes to the report pipe when a step fails: one write of
// far less than PIPE_BUF, so whole or not at all.
struct ChildFailure {
  ChildStep step;
  int error_number;
};

std::string default_search_path() {
  const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/usr/bin:/bin";
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

// Where exec is tried, in order: the program as given, or the program in
// each directory of this process's PATH (confstr's default path when it is
// unset; an empty entry is the working directory), as posix_spawnp and
// execvp look.
std::vector<std::string> exec_candidates(const ChildStart& start) {
  const std::string& program = start.program;
  if (!start.search_path || program.empty() || program.find('/') != std::string::npos) return {program};
  const char* variable = ::getenv("PATH");
  const std::string path = variable != nullptr ? variable : default_search_path();
  std::vector<std::string> candidates;
  for (std::size_t begin = 0;;) {
    const std::size_t end = path.find(':', begin);
    const std::string directory = path.substr(begin, end == std::string::npos ? end : end - begin);
    candidates.push_back(directory.empty() ? program : directory + "/" + program);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return candidates;
}

// Whether exec goes on to the next directory after failing with
// `error_number`, as glibc's execvp does: the program is not there, or not
// to be run from there.
bool tries_next_directory(int error_number) noexcept {
  switch (error_number) {
    case EACCES:
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case ENODEV:
    case ETIMEDOUT: return true;
    default: return false;
  }
}

[[noreturn]] void fail_in_child(int report, ChildStep step, int error_number) noexcept {
  const ChildFailure failure{step, error_number};
  (void)::write(report, &failure, sizeof failure);
  ::_exit(START_FAILED);
}

// In the forked child: async-signal-safe calls only, since another thread of
// the parent may have held any lock (the allocator's included) at the fork.
[[noreturn]] void become_child(const ChildStart& start, std::span<const char* const> candidates,
                               std::span<const int> inherited, int report) noexcept {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  for (int signal = 1; signal <= HIGHEST_SIGNAL_RESET; ++signal) (void)::sigaction(signal, &default_action, nullptr);
  if (::setsid() == -1) fail_in_child(report, ChildStep::session, errno);

  for (int target = 0; target < 3; ++target) {
    const StreamSetup& setup = start.streams[static_cast<std::size_t>(target)];
    switch (setup.kind) {
      case StreamSetup::Kind::copy:
        if (os::retry_on_eintr([&] { return ::dup2(setup.source, target); }) == -1) {
          fail_in_child(report, ChildStep::stream, errno);
        }
        break;
      case StreamSetup::Kind::null_device: {
        const int fd = os::retry_on_eintr([&] { return ::open("/dev/null", target == 0 ? O_RDONLY : O_WRONLY); });
        if (fd == -1) fail_in_child(report, ChildStep::null_device, errno);
        if (fd != target) {
          if (os::retry_on_eintr([&] { return ::dup2(fd, target); }) == -1) {
            fail_in_child(report, ChildStep::stream, errno);
          }
          ::close(fd);
        }
        break;
      }
      case StreamSetup::Kind::closed: ::close(target); break;
    }
  }
  for (const int fd : inherited) ::close(fd);

  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  bool denied = false;
  int error_number = ENOENT;
  for (const char* candidate : candidates) {
    ::execve(candidate, start.argv, start.envp);
    error_number = errno;
    if (!tries_next_directory(error_number)) fail_in_child(report, ChildStep::exec, error_number);
    denied = denied || error_number == EACCES;
  }
  // As execvp: a program found but not runnable says so, rather than the
  // "not found" of the directories after it.
  fail_in_child(report, ChildStep::exec, denied ? EACCES : error_number);
}

std::string failed_step(ChildStep step, const ChildStart& start) {
  switch (step) {
    case ChildStep::session: return "setsid (starting " + start.program + ")";
    case ChildStep::stream: return "dup2 (starting " + start.program + ")";
    case ChildStep::null_device: return "open /dev/null (starting " + start.program + ")";
    case ChildStep::exec: break;
  }
  return std::string(exec_call(start.search_path)) + " " + start.program;
}

// Reads the child's report: 0 bytes once exec has closed the write end,
// a whole ChildFailure when a step failed, -1 with errno when the read
// fails.
ssize_t read_report(int fd, ChildFailure& failure) {
  auto* const bytes = reinterpret_cast<char*>(&failure);
  std::size_t got = 0;
  while (got < sizeof failure) {
    const ssize_t count = os::retry_on_eintr([&] { return ::read(fd, bytes + got, sizeof failure - got); });
    if (count < 0) return -1;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return static_cast<ssize_t>(got);
}

void kill_and_reap(pid_t pid) noexcept {
  ::kill(pid, SIGKILL);
  int status = 0;
  (void)os::retry_on_eintr([&] { return ::waitpid(pid, &status, 0); });
}

}  // namespace

std::string_view exec_call(bool search_path) noexcept { return search_path ? "execvp" : "execve"; }

pid_t start_with_fork(const ChildStart& start) {
  // Everything the child needs is made here: it may not allocate.
  const std::vector<std::string> candidates = exec_candidates(start);
  std::vector<const char*> candidate_names;
  candidate_names.reserve(candidates.size());
  for (const std::string& candidate : candidates) candidate_names.push_back(candidate.c_str());
  Pipe report = make_pipe();

  pid_t pid = -1;
  int fork_error = 0;
  {
    const std::shared_lock lock(os::spawn_lock());
    const std::vector<int> inherited = inheritable_descriptors();
    // No handler of this process may run in the child before it has set
    // every disposition to its default.
    const os::BlockedSignals blocked(os::BlockedSignals::Every{});
    pid = ::fork();
    if (pid == 0) become_child(start, candidate_names, inherited, report.write_end.get());
    fork_error = errno;
  }
  if (pid == -1) throw os::os_error(fork_error, "fork (starting " + start.program + ")");

  // The child's copy is the one left: the read ends when exec closes it.
  report.write_end.reset();
  ChildFailure failure{};
  const ssize_t got = read_report(report.read_end.get(), failure);
  if (got == 0) return pid;
  const int read_error = got < 0 ? errno : EIO;
  kill_and_reap(pid);
  if (got == static_cast<ssize_t>(sizeof failure))
    throw os::os_error(failure.error_number, failed_step(failure.step, start));
  throw os::os_error(read_error, "read the start report of " + start.program);
}

}  // namespace fixture::process
