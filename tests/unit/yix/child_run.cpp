/*
 * Runs a child process with chosen standard streams and gathers what it printed and how it ended.
 * The two spawn wrappers describe the child's descriptors and signals. run_child starts it, then
 * feeds the input and reads both outputs in one poll loop until the child is reaped and the output
 * pipes have ended, or OUTER_BOUND passes. run_hook_check builds on that with the environment from
 * hook_environment.
 */
#include "child_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"
#include "test_pipe.hpp"

namespace yix_test {
namespace {

using posix::UniqueFd;

// run_child writes to a pipe whose reader may exit at any moment. With SIGPIPE ignored such a
// write fails with EPIPE, which the loop handles. The static's initialiser runs once even when
// several threads arrive together.
void ignore_sigpipe_once() {
  static const bool IGNORED = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)IGNORED;
}

class [[nodiscard]] SpawnActions {
 public:
  SpawnActions() { posix::check_error_number(::posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions"); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  // Gives the child `fd` as `target`, or closes `target` for CLOSED.
  void wire(int fd, int target) {
    // The posix_spawn family returns the error number instead of setting errno, hence
    // check_error_number. The child performs the actions in the order they were added, before the
    // program starts.
    const int error = fd == CLOSED ? ::posix_spawn_file_actions_addclose(&actions_, target)
                                   : ::posix_spawn_file_actions_adddup2(&actions_, fd, target);
    posix::check_error_number(error, "posix_spawn_file_actions");
  }
  [[nodiscard]] const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

class [[nodiscard]] SpawnAttributes {
 public:
  // Every signal at its default and none blocked in the child, whatever
  // this test program ignores or blocks.
  SpawnAttributes() {
    posix::check_error_number(::posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
    // An ignored signal stays ignored across exec, so without the reset the child would inherit
    // the SIG_IGN that ignore_sigpipe_once sets for SIGPIPE.
    sigset_t all;
    sigset_t none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes_, &all);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  [[nodiscard]] const posix_spawnattr_t* get() const noexcept { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

// Kills and reaps the child unless it has been reaped already.
class [[nodiscard]] ChildReaper {
 public:
  explicit ChildReaper(pid_t pid) noexcept : pid_(pid) {}
  ~ChildReaper() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      posix::retry_on_eintr([&] { return ::waitpid(pid_, &status, 0); });
    }
  }
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

  // Reaps the child if it has exited; true then.
  bool try_reap(int& status) {
    // With WNOHANG waitpid returns 0 while the child runs, so pid_ stays and the result is false.
    // Don't call this again after it returned true: pid_ is -1 then, which waitpid takes as any
    // child of this process, another thread's included.
    const pid_t reaped = posix::retry_on_eintr([&] { return ::waitpid(pid_, &status, WNOHANG); });
    if (reaped == pid_) pid_ = -1;
    return pid_ < 0;
  }
  void kill_and_reap(int& status) {
    ::kill(pid_, SIGKILL);
    posix::retry_on_eintr([&] { return ::waitpid(pid_, &status, 0); });
    pid_ = -1;
  }
  [[nodiscard]] pid_t pid() const noexcept { return pid_; }

 private:
  pid_t pid_;
};

// The array posix_spawn expects, ended by a null pointer. The pointers lead into the strings' own
// buffers, so `strings` must outlive the result and stay unchanged. posix_spawn takes char* but
// does not write through it, which allows the const_cast.
std::vector<char*> pointers_to(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what is there; closes the descriptor at end of input or error.
void drain(UniqueFd& fd, std::string& sink) {
  std::array<char, 65536> chunk;
  const ssize_t got = posix::retry_on_eintr([&] { return ::read(fd.get(), chunk.data(), chunk.size()); });
  // One read per call is enough: poll reports the descriptor again while bytes remain. EAGAIN only
  // means nothing is there yet, so the descriptor stays open.
  if (got > 0) {
    sink.append(chunk.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EAGAIN) {
    fd.reset();
  }
}

}  // namespace

bool ChildResult::exited_with(int code) const {
  // WEXITSTATUS means something only after a normal exit: on Linux a child killed by signal 9 has
  // wait status 9, whose exit status bits read 0 and would pass for success.
  return !killed_at_bound && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

std::string ChildResult::status_text() const {
  if (killed_at_bound) return "killed after hanging for " + std::to_string(OUTER_BOUND.count()) + " s";
  if (WIFSIGNALED(wait_status)) return "signal " + std::to_string(WTERMSIG(wait_status));
  return "exit " + std::to_string(WEXITSTATUS(wait_status));
}

std::filesystem::path yix_binary() { return QOR_YIX_BINARY; }

// The child gets only these entries, nothing else of the test program's environment but PATH.
// `extra` goes in reversed, so its last entry for a name wins: {"A=1", "A=2"} becomes A=2, A=1,
// and getenv finds A=2. It can override HOME or the version in the same way.
std::vector<std::string> hook_environment(const std::filesystem::path& home, const std::vector<std::string>& extra) {
  // Extra entries first: getenv takes the first entry of a name.
  std::vector<std::string> environment(extra.rbegin(), extra.rend());
  const char* path = std::getenv("PATH");
  for (std::string entry :
       {"QOR_HOME=" + home.string(), "HOME=" + home.string(), std::string("QOR_OVERRIDE_PKG_VERSION=9.9.9"),
        std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")}) {
    environment.push_back(std::move(entry));
  }
  return environment;
}

ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const ChildStreams& streams) {
  ignore_sigpipe_once();
  SpawnActions actions;
  Pipe input;
  Pipe output;
  Pipe error;
  if (streams.stdin_fd == CAPTURE) {
    input = make_pipe();
    actions.wire(input.read_end.get(), STDIN_FILENO);
  } else {
    actions.wire(streams.stdin_fd, STDIN_FILENO);
  }
  if (streams.stdout_fd == CAPTURE) {
    output = make_pipe();
    actions.wire(output.write_end.get(), STDOUT_FILENO);
  } else {
    actions.wire(streams.stdout_fd, STDOUT_FILENO);
  }
  if (streams.stderr_fd == CAPTURE) {
    error = make_pipe();
    actions.wire(error.write_end.get(), STDERR_FILENO);
  } else {
    actions.wire(streams.stderr_fd, STDERR_FILENO);
  }
  const SpawnAttributes attributes;
  const std::vector<char*> arguments = pointers_to(argv);
  const std::vector<char*> variables = pointers_to(environment);
  pid_t pid = -1;
  // argv[0] must be a path, since posix_spawn does not search PATH; an empty argv makes at(0)
  // throw.
  posix::check_error_number(
      ::posix_spawn(&pid, argv.at(0).c_str(), actions.get(), attributes.get(), arguments.data(), variables.data()),
      "posix_spawn " + argv.at(0));
  // Takes charge of the child at once, so that an exception further down does not leave it running
  // or unreaped.
  ChildReaper child(pid);
  // The child holds its own copies now; ours would keep the readers from
  // ever seeing the end of the output.
  input.read_end.reset();
  output.write_end.reset();
  error.write_end.reset();
  // A pidfd becomes readable when the process exits, so one poll can wait for the exit and the
  // pipes together. The child is not reaped yet, so its pid cannot have passed to another process.
  const UniqueFd child_exit(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  posix::check_errno(child_exit.get(), "pidfd_open");
  // Only poll may block. A blocking write of a long input could wait for a child that is itself
  // waiting for its full output pipe to be read.
  for (UniqueFd* fd : {&input.write_end, &output.read_end, &error.read_end}) {
    if (fd->valid()) ::fcntl(fd->get(), F_SETFL, O_NONBLOCK);
  }

  ChildResult result;
  std::string_view unwritten = streams.input;
  // With nothing to send, the child sees the end of its input right away.
  if (unwritten.empty()) input.write_end.reset();
  const auto deadline = std::chrono::steady_clock::now() + OUTER_BOUND;
  bool exited = false;
  // The exit alone does not end the loop, as output may still be waiting in the pipes.
  while (!exited || output.read_end.valid() || error.read_end.valid()) {
    // Rounded up, so that 0.4 ms left counts as 1 ms and not as a deadline already reached.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.killed_at_bound = true;
      child.kill_and_reap(result.wait_status);
      return result;
    }
    // poll skips a negative descriptor and sets its revents to 0, so whatever is finished drops
    // out while the indices 0 to 3 keep their meaning.
    std::array<pollfd, 4> waits{{{exited ? -1 : child_exit.get(), POLLIN, 0},
                                 {input.write_end.valid() ? input.write_end.get() : -1, POLLOUT, 0},
                                 {output.read_end.valid() ? output.read_end.get() : -1, POLLIN, 0},
                                 {error.read_end.valid() ? error.read_end.get() : -1, POLLIN, 0}}};
    if (::poll(waits.data(), waits.size(), static_cast<int>(std::min<long long>(left.count(), 1000))) < 0) {
      if (errno == EINTR) continue;
      posix::check_errno(-1, "poll");
    }
    if (waits[0].revents != 0) exited = child.try_reap(result.wait_status);
    // A reader that has gone shows as POLLERR, not necessarily POLLOUT, so any event leads to the
    // write, whose EPIPE then closes the end.
    if (waits[1].revents != 0) {
      const ssize_t written = ::write(input.write_end.get(), unwritten.data(), unwritten.size());
      if (written > 0) unwritten.remove_prefix(static_cast<std::size_t>(written));
      // The child gone or done reading (EPIPE), or everything written.
      if ((written < 0 && errno != EAGAIN && errno != EINTR) || unwritten.empty()) input.write_end.reset();
    }
    if (waits[2].revents != 0) drain(output.read_end, result.out);
    if (waits[3].revents != 0) drain(error.read_end, result.err);
  }
  return result;
}

ChildResult run_hook_check(const std::filesystem::path& home, std::string_view record,
                           const std::vector<std::string>& extra_env) {
  ChildStreams streams;
  streams.input = std::string(record);
  return run_child({yix_binary().string(), "hook-check"}, hook_environment(home, extra_env), streams);
}

}  // namespace yix_test
