/*
 * Turns a waitpid() status into one line of text: an exit is tested first, then a signal, and
 * anything else is shown raw in hex.
 */
#include "support/process/wait_status.hpp"

#include <string.h>
#include <sys/wait.h>

#include <cstdio>

#include "os/signal_name.hpp"

namespace fixture::process {

std::string describe_wait_status(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int number = WTERMSIG(wait_status);
    std::string form = "signal: " + std::to_string(number);
    // A number without an abbreviation, such as a real-time signal, is left as the bare number.
    if (::sigabbrev_np(number) != nullptr) form += " (" + os::signal_name(number) + ")";
    if (WCOREDUMP(wait_status)) form += " (core dumped)";
    return form;
  }
  // waitpid() without WUNTRACED or WCONTINUED reports nothing else.
  char hex[32];
  // A 32-bit value takes at most 11 bytes: "0x", eight digits and the terminator.
  std::snprintf(hex, sizeof hex, "%#x", static_cast<unsigned>(wait_status));
  return std::string("unrecognised wait status: ") + hex;
}

}  // namespace fixture::process
