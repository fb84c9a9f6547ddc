#include "internal/premature_exit_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {

PrematureExitFile::PrematureExitFile(std::optional<std::string> path) {
  if (!path) return;
  // Without O_NONBLOCK a FIFO there would hold the start until a reader came.
  const os::UniqueFd fd(os::retry_on_eintr(
      [&] { return ::open(path->c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666); }));
  if (!fd.valid()) {
    std::fprintf(stderr,
                 "warning: cannot create the premature-exit file %s (TEST_PREMATURE_EXIT_FILE): %s; a run killed "
                 "half way will not be seen as killed\n",
                 text::terminal_safe(*path).c_str(), std::strerror(errno));
    return;
  }
  path_ = std::move(path);
}

PrematureExitFile::~PrematureExitFile() { remove(); }

void PrematureExitFile::remove() noexcept {
  if (!path_) return;
  if (::unlink(path_->c_str()) == -1 && errno != ENOENT) {
    std::fprintf(stderr,
                 "warning: cannot remove the premature-exit file %s (TEST_PREMATURE_EXIT_FILE): %s; the test engine "
                 "will take this run for one that was killed\n",
                 path_->c_str(), std::strerror(errno));
  }
  path_.reset();
}

}  // namespace harness::internal
