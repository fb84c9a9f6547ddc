#pragma once
// What one run of a child process produced: its exit status and every byte of
// its standard output and standard error.

#include <fmt/format.h>

#include <optional>
#include <string>

#include "support/process/wait_status.hpp"

namespace fixture {

class ExitStatus {
 public:
  // `wait_status` as waitpid() reports it; on Windows the exit code.
  explicit ExitStatus(process::WaitStatus wait_status) noexcept : wait_status_(wait_status) {}

  // True exactly when the child exited with code 0.
  [[nodiscard]] bool success() const noexcept;
  // The exit code, or nothing when a signal (on Windows, an exception) ended
  // the child.
  [[nodiscard]] std::optional<int> code() const noexcept;
  // The terminating signal, or nothing when the child exited; always nothing
  // on Windows.
  [[nodiscard]] std::optional<int> signal() const noexcept;
  // The NTSTATUS of the exception that ended the child on Windows; always
  // nothing on POSIX.
  [[nodiscard]] std::optional<unsigned long> exception() const noexcept;

  [[nodiscard]] process::WaitStatus wait_status() const noexcept { return wait_status_; }

 private:
  process::WaitStatus wait_status_;
};

// "exit status: 1", or "signal: 9 (SIGKILL)", with " (core dumped)" where so,
// or on Windows "exception: 0xC0000005 (STATUS_ACCESS_VIOLATION)"
// (process::describe_wait_status).
[[nodiscard]] std::string debug_form(const ExitStatus& status);

struct HookOutput {
  ExitStatus status;
  std::string stdout_bytes;
  std::string stderr_bytes;

  // The streams as text, each ill-formed UTF-8 sequence replaced by U+FFFD.
  [[nodiscard]] std::string stdout_text() const;
  [[nodiscard]] std::string stderr_text() const;
};

}  // namespace fixture

template <>
struct fmt::formatter<fixture::ExitStatus> : fmt::formatter<std::string_view> {
  auto format(const fixture::ExitStatus& status, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(fixture::debug_form(status), context);
  }
};
