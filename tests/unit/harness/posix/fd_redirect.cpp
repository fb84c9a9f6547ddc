/*
 * Keeps a duplicate of the descriptor, puts the new target in its place with dup2, and lets the
 * destructor put the duplicate back. Stdio is flushed before each switch, so buffered text goes
 * where it was meant to. Only the one-argument constructor sets file_, which text() reads.
 */
#include "fd_redirect.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace harness_test {
namespace {

int checked(int result, const char* call) {
  if (result < 0) throw std::system_error(errno, std::system_category(), call);
  return result;
}

}  // namespace

FdRedirect::FdRedirect(int fd) : fd_(fd), saved_(-1) {
  char path[] = "/tmp/harness-test-output-XXXXXX";
  file_ = checked(::mkstemp(path), "mkstemp");
  ::unlink(path);
  // GoogleTest's own output goes through stdio: flush it before fd 1 moves.
  std::fflush(nullptr);
  saved_ = checked(::dup(fd_), "dup");
  checked(::dup2(file_, fd_), "dup2");
}

FdRedirect::FdRedirect(int fd, int target) : fd_(fd), saved_(-1) {
  std::fflush(nullptr);
  saved_ = checked(::dup(fd_), "dup");
  checked(::dup2(target, fd_), "dup2");
}

FdRedirect::~FdRedirect() {
  std::fflush(nullptr);
  ::dup2(saved_, fd_);
  ::close(saved_);
  if (file_ >= 0) ::close(file_);
}

std::string FdRedirect::text() const {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    // pread leaves the file offset alone; fd_ shares that offset, so reading does not move where
    // the next write lands.
    const ssize_t count = ::pread(file_, buffer, sizeof buffer, offset);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
  return text;
}

}  // namespace harness_test
