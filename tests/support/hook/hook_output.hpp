#pragma once
// What one run of a child process produced: its exit status and every byte of
// its standard output and standard error.

#include <fmt/format.h>

#include <optional>
#include <string>

namespace fixture {

class ExitStatus {
 public:
  // `wait_status` as waitpid() reports it.
  explicit ExitStatus(int wait_status) noexcept : wait_status_(wait_status) {}

  // True exactly when the child exited with code 0.
  [[nodiscard]] bool success() const noexcept;
  // The exit code, or nothing when a signal ended the child.
  [[nodiscard]] std::optional<int> code() const noexcept;
  // The terminating signal, or nothing when the child exited.
  [[nodiscard]] std::optional<int> signal() const noexcept;

  [[nodiscard]] int wait_status() const noexcept { return wait_status_; }

 private:
  int wait_status_;
};

// "exit status: 1", or "signal: 9 (SIGKILL)", with " (core dumped)" where so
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
