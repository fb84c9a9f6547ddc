#pragma once
// Sole ownership of one file descriptor: closed when the owner goes.

#include <utility>

namespace os {

class [[nodiscard]] UniqueFd final {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }

  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }

  // Closes the descriptor now, if there is one. Errors are ignored: on Linux
  // the descriptor is gone even when close() reports one.
  void reset() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace os
