/*
 * Answers questions about a finished child by passing its raw wait status to the process helpers
 * and its output bytes to the lossy text converter.
 */
#include "support/hook/hook_output.hpp"

#include "support/process/wait_status.hpp"
#include "text/utf8.hpp"

namespace fixture {

// An empty optional does not equal 0, so a child ended by a signal is no success.
bool ExitStatus::success() const noexcept { return code() == 0; }

std::optional<int> ExitStatus::code() const noexcept { return process::exit_code_of(wait_status_); }

std::optional<int> ExitStatus::signal() const noexcept { return process::terminating_signal_of(wait_status_); }

std::optional<unsigned long> ExitStatus::exception() const noexcept {
  return process::ending_exception_of(wait_status_);
}

std::string debug_form(const ExitStatus& status) { return process::describe_wait_status(status.wait_status()); }

std::string HookOutput::stdout_text() const { return text::to_text_lossy(stdout_bytes); }
std::string HookOutput::stderr_text() const { return text::to_text_lossy(stderr_bytes); }

}  // namespace fixture
