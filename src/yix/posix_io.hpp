#pragma once
// Thin, owned wrappers over the few POSIX calls yix makes: a descriptor that
// closes itself, the one EINTR-retry helper, and the one way a failed call
// becomes an error that names what was being done.

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace yix {

// Repeats `call` while it fails with EINTR; returns its last result.
template <typename Call>
auto retry_on_eintr(Call&& call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

// The error for a failed system call, from errno: "what: description".
// `what` names the action and the thing, e.g. "open /x/y".
[[nodiscard]] std::system_error system_error_from_errno(const std::string& what);

// An owned file descriptor; -1 when empty. Closing errors are ignored: by
// the time a descriptor is dropped nothing useful can be done about them.
class [[nodiscard]] UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Writes every byte of `bytes` to `fd`, resuming after EINTR and short
// writes. Returns false with errno set when a write fails.
[[nodiscard]] bool write_all(int fd, std::string_view bytes) noexcept;

}  // namespace yix
