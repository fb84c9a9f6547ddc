#include "support/process/wait_status.hpp"

#include <sys/wait.h>

#include <cstdio>

#include "os/signal_name.hpp"

namespace fixture::process {

namespace {

// WCOREDUMP is no part of POSIX 2008 (POSIX 2024 has it); glibc, macOS and
// the BSDs define it unless asked for strict POSIX.
#ifdef WCOREDUMP
constexpr bool TELLS_CORE_DUMPS = true;
bool dumped_core(int wait_status) noexcept { return WCOREDUMP(wait_status); }
#else
constexpr bool TELLS_CORE_DUMPS = false;
bool dumped_core(int) noexcept { return false; }
#endif

}  // namespace

bool wait_status_tells_core_dumps() noexcept { return TELLS_CORE_DUMPS; }

std::optional<int> exit_code_of(WaitStatus wait_status) noexcept {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return std::nullopt;
}

std::optional<int> terminating_signal_of(WaitStatus wait_status) noexcept {
  if (WIFSIGNALED(wait_status)) return WTERMSIG(wait_status);
  return std::nullopt;
}

std::optional<unsigned long> ending_exception_of(WaitStatus) noexcept { return std::nullopt; }

std::string describe_wait_status(WaitStatus wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int number = WTERMSIG(wait_status);
    std::string form = "signal: " + std::to_string(number);
    // A signal without a name (a real-time one) is its number alone.
    if (os::has_signal_name(number)) form += " (" + os::signal_name(number) + ")";
    if (dumped_core(wait_status)) form += " (core dumped)";
    return form;
  }
  // waitpid() without WUNTRACED or WCONTINUED reports nothing else.
  char hex[32];
  std::snprintf(hex, sizeof hex, "%#x", static_cast<unsigned>(wait_status));
  return std::string("unrecognised wait status: ") + hex;
}

}  // namespace fixture::process
