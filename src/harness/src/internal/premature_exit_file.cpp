/*
 * Keeps a marker file on disk while a run lasts. The constructor creates it and stores its path;
 * the destructor, or an earlier call of remove(), deletes it. path_ is the only state and decides
 * whether there is anything left to remove.
 */
#include "internal/premature_exit_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/file.hpp"
#include "os/path_text.hpp"
#include "os/unique_fd.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {

PrematureExitFile::PrematureExitFile(std::optional<std::string> path) {
  if (!path) return;
  const os::UniqueFd fd = os::open_for_writing(os::path_from_utf8(*path), os::WriteMode::keep);
  if (!fd.valid()) {
    std::fprintf(stderr,
                 "warning: cannot create the premature-exit file %s (TEST_PREMATURE_EXIT_FILE): %s; a run killed "
                 "half way will not be seen as killed\n",
                 text::terminal_safe(*path).c_str(), std::strerror(errno));
    return;
  }
  // Set only once the file has opened, so remove() never touches a path this object could not
  // open.
  path_ = std::move(path);
}

PrematureExitFile::~PrematureExitFile() { remove(); }

void PrematureExitFile::remove() noexcept {
  if (!path_) return;
  // ENOENT means the file is already gone, which is the result wanted, so it gives no warning.
  if (!os::remove_file(os::path_from_utf8(*path_)) && errno != ENOENT) {
    std::fprintf(stderr,
                 "warning: cannot remove the premature-exit file %s (TEST_PREMATURE_EXIT_FILE): %s; the test engine "
                 "will take this run for one that was killed\n",
                 path_->c_str(), std::strerror(errno));
  }
  // Cleared after a failure too, so the destructor neither tries again nor warns twice.
  path_.reset();
}

}  // namespace harness::internal
