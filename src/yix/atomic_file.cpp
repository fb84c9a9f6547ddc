#include "yix/atomic_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"

namespace yix {
namespace {

// Removes the temporary file unless it has been renamed into place.
class [[nodiscard]] TemporaryFile {
 public:
  // Creates directory/.name.XXXXXX exclusively (never opening anything that
  // already exists, link or not).
  TemporaryFile(const std::filesystem::path& directory, std::string_view name)
      : path_((directory / ("." + std::string(name) + ".XXXXXX")).string()), fd_(::mkostemp(path_.data(), O_CLOEXEC)) {
    if (!fd_.valid()) throw posix::os_error(errno, "create temporary file " + path_);
    created_ = true;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryFile(TemporaryFile&&) = delete;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    if (created_) ::unlink(path_.c_str());
  }

  [[nodiscard]] int fd() const noexcept { return fd_.get(); }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  void release() noexcept { created_ = false; }

 private:
  std::string path_;
  posix::UniqueFd fd_;
  bool created_ = false;
};

}  // namespace

void replace_file_atomically(const std::filesystem::path& directory, std::string_view name, std::string_view content) {
  TemporaryFile temporary(directory, name);
  // mkostemp creates 0600; the state file is no secret, so give it the mode
  // an ordinary file would have.
  if (::fchmod(temporary.fd(), 0644) != 0) throw posix::os_error(errno, "chmod " + temporary.path());
  if (!posix::write_all(temporary.fd(), content)) throw posix::os_error(errno, "write " + temporary.path());
  // No fsync before the rename: it would cost the agent milliseconds on the
  // emitting run, and the worst a power cut can do without it is leave an
  // empty file under the final name, which reads as "no record" and shows
  // the primer once more. A crashing process cannot leave half a file.
  const std::string target = (directory / name).string();
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    throw posix::os_error(errno, "rename " + temporary.path() + " to " + target);
  }
  temporary.release();
}

}  // namespace yix
