#pragma once
// The habits every system call of this project shares: resuming a
// call that a signal interrupted, and turning a failure into an exception
// that names the call, its object and the cause.

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

namespace os {

// Repeats `call` while it fails with EINTR. For calls that report failure
// as -1 with errno (read, write, waitpid, ...).
template <class Call>
auto retry_on_eintr(Call&& call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

// A std::system_error for `error_number`, whose what() reads
// "<what>: <description>", e.g. "posix_spawn /bin/yix: Permission denied".
[[nodiscard]] inline std::system_error os_error(int error_number, const std::string& what) {
  return std::system_error(error_number, std::generic_category(), what);
}

// Writes every byte of `bytes` to `fd`, resuming after EINTR and short
// writes. Returns false with errno set when a write fails.
[[nodiscard]] bool write_all(int fd, std::string_view bytes) noexcept;

// For calls that return an error number instead of setting errno
// (the posix_spawn family): throws unless `error_number` is 0.
inline void check_error_number(int error_number, const std::string& what) {
  if (error_number != 0) throw os_error(error_number, what);
}

// For calls that return -1 and set errno: throws unless `result` is not -1.
inline void check_errno(long result, const std::string& what) {
  if (result == -1) throw os_error(errno, what);
}

}  // namespace os
