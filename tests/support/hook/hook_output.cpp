#include "support/hook/hook_output.hpp"

#include <string.h>
#include <sys/wait.h>

#include "text/utf8.hpp"

namespace fixture {

bool ExitStatus::success() const noexcept { return code() == 0; }

std::optional<int> ExitStatus::code() const noexcept {
  if (WIFEXITED(wait_status_)) return WEXITSTATUS(wait_status_);
  return std::nullopt;
}

std::optional<int> ExitStatus::signal() const noexcept {
  if (WIFSIGNALED(wait_status_)) return WTERMSIG(wait_status_);
  return std::nullopt;
}

std::string signal_name(int signal) {
  // Real-time signals have no abbreviation; their number says it all.
  if (const char* abbreviation = signal > 0 ? ::sigabbrev_np(signal) : nullptr) {
    return fmt::format("SIG{}", abbreviation);
  }
  return fmt::format("signal {}", signal);
}

std::string debug_form(const ExitStatus& status) {
  if (const auto code = status.code()) return fmt::format("exit status: {}", *code);
  if (const auto number = status.signal()) {
    std::string form = fmt::format("signal: {}", *number);
    if (::sigabbrev_np(*number) != nullptr) form += fmt::format(" ({})", signal_name(*number));
    if (WCOREDUMP(status.wait_status())) form += " (core dumped)";
    return form;
  }
  // waitpid() without WUNTRACED or WCONTINUED reports nothing else.
  return fmt::format("unrecognised wait status: {:#x}", status.wait_status());
}

std::string HookOutput::stdout_text() const { return text::to_text_lossy(stdout_bytes); }
std::string HookOutput::stderr_text() const { return text::to_text_lossy(stderr_bytes); }

}  // namespace fixture
