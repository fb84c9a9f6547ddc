#include "support/process/posix/posix_spawn_start.hpp"

#include <fcntl.h>
#include <signal.h>

#include <string>

#include "os/system_call.hpp"

namespace fixture::process {

namespace {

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

void set_attributes(SpawnAttributes& attributes, short session_flag) {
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
      ::posix_spawnattr_setflags(attributes.get(),
                                 static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | session_flag)),
      "posix_spawnattr_setflags");
}

}  // namespace

SpawnFileActions::SpawnFileActions() {
  os::check_error_number(::posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
}

SpawnFileActions::~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }

void add_stream_actions(SpawnFileActions& actions, const ChildStart& start) {
  for (int target = 0; target < 3; ++target) {
    const StreamSetup& setup = start.streams[static_cast<std::size_t>(target)];
    switch (setup.kind) {
      case StreamSetup::Kind::copy:
        // dup2() clears close-on-exec on the copy, so it reaches the child;
        // the source itself, if close-on-exec, does not.
        os::check_error_number(::posix_spawn_file_actions_adddup2(actions.get(), setup.source, target),
                               "posix_spawn_file_actions_adddup2");
        break;
      case StreamSetup::Kind::null_device:
        os::check_error_number(::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null",
                                                                  target == 0 ? O_RDONLY : O_WRONLY, 0),
                               "posix_spawn_file_actions_addopen /dev/null");
        break;
      case StreamSetup::Kind::closed:
        os::check_error_number(::posix_spawn_file_actions_addclose(actions.get(), target),
                               "posix_spawn_file_actions_addclose");
        break;
    }
  }
}

pid_t start_with_posix_spawn(const ChildStart& start, SpawnFileActions& actions, short session_flag) {
  SpawnAttributes attributes;
  set_attributes(attributes, session_flag);
  const char* call = start.search_path ? "posix_spawnp" : "posix_spawn";
  pid_t pid = 0;
  const int error_number =
      start.search_path
          ? ::posix_spawnp(&pid, start.program.c_str(), actions.get(), attributes.get(), start.argv, start.envp)
          : ::posix_spawn(&pid, start.program.c_str(), actions.get(), attributes.get(), start.argv, start.envp);
  os::check_error_number(error_number, std::string(call) + " " + start.program);
  return pid;
}

}  // namespace fixture::process
