#include "support/process/pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "os/system_call.hpp"

namespace fixture::process {

namespace {

// When the test process runs with a standard stream closed, a pipe takes
// that number; moving the end above 2 keeps the child's dup2() onto 0, 1 and 2
// from overwriting another end before it has been duplicated.
os::UniqueFd above_standard_streams(os::UniqueFd fd) {
  if (fd.get() > 2) return fd;
  os::UniqueFd moved(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
  os::check_errno(moved.get(), "fcntl F_DUPFD_CLOEXEC");
  return moved;
}

}  // namespace

Pipe make_pipe() {
  Pipe pipe = os::make_pipe("a child's standard stream");
  pipe.read_end = above_standard_streams(std::move(pipe.read_end));
  pipe.write_end = above_standard_streams(std::move(pipe.write_end));
  return pipe;
}

void set_non_blocking(const os::UniqueFd& fd) {
  const int flags = ::fcntl(fd.get(), F_GETFL);
  os::check_errno(flags, "fcntl F_GETFL");
  os::check_errno(::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK), "fcntl F_SETFL O_NONBLOCK");
}

}  // namespace fixture::process
