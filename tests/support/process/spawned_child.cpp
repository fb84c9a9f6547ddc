#include "support/process/spawned_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "os/system_call.hpp"

namespace fixture::process {

namespace {

class [[nodiscard]] FileActions final {
 public:
  FileActions() {
    os::check_error_number(::posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
  }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  posix_spawn_file_actions_t* get() noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

class [[nodiscard]] SpawnAttributes final {
 public:
  SpawnAttributes() { os::check_error_number(::posix_spawnattr_init(&attributes_), "posix_spawnattr_init"); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  posix_spawnattr_t* get() noexcept { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

// The exec family takes `char* const[]` for historical reasons and never
// writes through it; the strings outlive the call.
std::vector<char*> null_terminated(const std::vector<std::string>& strings, const std::string* first = nullptr) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 2);
  if (first != nullptr) pointers.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The caller's descriptors numbered 0 to 2 are copied above 2 first, so that
// connecting one stream never overwrites the source of another; the copies
// live in `holders` until the spawn.
void connect_standard_streams(FileActions& actions, StandardStreams streams, std::vector<os::UniqueFd>& holders) {
  const StreamChoice choices[] = {streams.input, streams.output, streams.error};
  for (int target = 0; target < 3; ++target) {
    const StreamChoice& choice = choices[target];
    switch (choice.kind()) {
      case StreamChoice::Kind::pipe:
        throw std::invalid_argument("spawn: a pipe must be given as the descriptor of its child's end");
      case StreamChoice::Kind::descriptor: {
        int source = choice.fd();
        if (source >= 0 && source <= 2) {
          holders.emplace_back(::fcntl(source, F_DUPFD_CLOEXEC, 3));
          os::check_errno(holders.back().get(), "fcntl F_DUPFD_CLOEXEC " + std::to_string(source));
          source = holders.back().get();
        }
        // dup2() clears close-on-exec on the copy, so it reaches the child;
        // the source itself, if close-on-exec, does not.
        os::check_error_number(::posix_spawn_file_actions_adddup2(actions.get(), source, target),
                                  "posix_spawn_file_actions_adddup2");
        break;
      }
      case StreamChoice::Kind::null_device:
        os::check_error_number(::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null",
                                                                     target == 0 ? O_RDONLY : O_WRONLY, 0),
                                  "posix_spawn_file_actions_addopen /dev/null");
        break;
      case StreamChoice::Kind::closed:
        os::check_error_number(::posix_spawn_file_actions_addclose(actions.get(), target),
                                  "posix_spawn_file_actions_addclose");
        break;
    }
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  // Close-on-exec covers our own pipes; this also keeps out descriptors that
  // other code in the test process opened without it.
  os::check_error_number(::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3),
                            "posix_spawn_file_actions_addclosefrom_np");
#endif
}

void set_attributes(SpawnAttributes& attributes) {
  // A hook must not inherit the test process's ignored SIGPIPE or a blocked
  // signal of the spawning thread: both survive exec otherwise.
  sigset_t all;
  sigset_t none;
  ::sigfillset(&all);
  ::sigemptyset(&none);
  os::check_error_number(::posix_spawnattr_setsigdefault(attributes.get(), &all), "posix_spawnattr_setsigdefault");
  os::check_error_number(::posix_spawnattr_setsigmask(attributes.get(), &none), "posix_spawnattr_setsigmask");
  // A session of its own, as an agent host starts a hook: its group is its
  // own pid, so that one kill reaches what it starts, and it has no
  // controlling terminal. A child in a group of the test's terminal that
  // read /dev/tty (as ssh and git do for a passphrase) would be stopped by
  // SIGTTIN, a background job nobody brings to the foreground; here opening
  // /dev/tty fails at once. (POSIX_SPAWN_SETPGROUP would fail after setsid:
  // a session leader cannot change its group.)
  os::check_error_number(
      ::posix_spawnattr_setflags(
          attributes.get(), static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID)),
      "posix_spawnattr_setflags");
}

// A pidfd for `pid` (Linux 5.3 and later), close-on-exec; none where the
// kernel or a seccomp profile refuses it, or it cannot be had for another
// reason (no descriptor free): the child is then followed through waitid,
// which every kernel has.
os::UniqueFd open_pidfd(pid_t pid) noexcept {
  return os::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace

SpawnedChild::~SpawnedChild() {
  if (pid_ <= 0) return;
  kill_group();
  int status = 0;
  os::retry_on_eintr([&] { return ::waitpid(pid_, &status, 0); });
}

SpawnedChild::SpawnedChild(SpawnedChild&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), pidfd_(std::move(other.pidfd_)) {}

void SpawnedChild::kill_group() const noexcept {
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
}

int SpawnedChild::wait() {
  const pid_t pid = std::exchange(pid_, 0);
  pidfd_.reset();
  int status = 0;
  os::check_errno(os::retry_on_eintr([&] { return ::waitpid(pid, &status, 0); }),
                     "waitpid " + std::to_string(pid));
  return status;
}

bool SpawnedChild::exited() const {
  if (pidfd_.valid()) {
    pollfd entry{pidfd_.get(), POLLIN, 0};
    const int ready = os::retry_on_eintr([&] { return ::poll(&entry, 1, 0); });
    os::check_errno(ready, "poll the pidfd of " + std::to_string(pid_));
    return ready > 0;
  }
  // si_pid stays 0 when the child is still running (WNOHANG).
  siginfo_t info{};
  os::check_errno(os::retry_on_eintr(
                         [&] { return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT); }),
                     "waitid " + std::to_string(pid_));
  return info.si_pid != 0;
}

SpawnedChild spawn(const Command& command, StandardStreams streams) {
  FileActions actions;
  std::vector<os::UniqueFd> holders;
  connect_standard_streams(actions, streams, holders);
  SpawnAttributes attributes;
  set_attributes(attributes);

  const std::vector<char*> argv = null_terminated(command.arguments, &command.program);
  const std::vector<char*> envp = null_terminated(command.environment);
  const char* call = command.search_path ? "posix_spawnp" : "posix_spawn";
  pid_t pid = 0;
  const int error_number =
      command.search_path
          ? ::posix_spawnp(&pid, command.program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data())
          : ::posix_spawn(&pid, command.program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
  os::check_error_number(error_number, std::string(call) + " " + command.program);
  return SpawnedChild(pid, open_pidfd(pid));
}

}  // namespace fixture::process
