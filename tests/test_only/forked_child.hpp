#pragma once
// Runs a piece of a test in a forked child, which may drop root or lower its
// limits without touching the test process, and waits for it within a bound.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace unit_test {

// The user and group that a child runs as once it has dropped root.
inline constexpr uid_t NOBODY = 65534;

// Drops root, which would otherwise ignore every permission and prove
// nothing about them: for a forked child only, since it cannot be undone.
// False when it cannot; true at once for a process that is not root.
[[nodiscard]] inline bool drop_root() { return ::geteuid() != 0 || (::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0); }

// Longer than OUTER_BOUND: the slowest child removes thousands of entries,
// which a sanitizer build makes slow. Only a hang comes near it.
inline constexpr std::chrono::seconds FORKED_CHILD_BOUND{60};

// Runs `work` in a forked child, which ends with its result as exit status,
// and returns that status, or -1 when the child did not exit normally within
// FORKED_CHILD_BOUND (it is then killed and reaped). The wait polls, since a
// forked child has no descriptor of its own to wait on here.
[[nodiscard]] inline int exit_status_of_forked(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == -1) return -1;
  if (child == 0) ::_exit(work());
  const auto give_up = std::chrono::steady_clock::now() + FORKED_CHILD_BOUND;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace unit_test
