#pragma once
// Points a file descriptor (standard output, standard error) somewhere else
// for the life of the object, so that run_tests can be driven in-process and
// its report read back.

#include <string>

namespace harness_test {

class [[nodiscard]] FdRedirect {
 public:
  // Redirects `fd` to a new temporary file, read back by text().
  explicit FdRedirect(int fd);
  // Redirects `fd` to `target`, which this object does not own.
  FdRedirect(int fd, int target);
  FdRedirect(const FdRedirect&) = delete;
  FdRedirect& operator=(const FdRedirect&) = delete;
  ~FdRedirect();

  // Everything written to the temporary file so far.
  [[nodiscard]] std::string text() const;

 private:
  int fd_;
  int saved_;
  int file_ = -1;
};

}  // namespace harness_test
