#include "os/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "os/posix/directory_hold.hpp"
#include "os/system_call.hpp"
#include "os/temporary_name.hpp"
#include "os/unique_fd.hpp"

namespace os {
namespace {

// Removes the temporary file unless it has been renamed into place.
class [[nodiscard]] TemporaryFile {
 public:
  // Creates directory/<prefix>XXXXXX exclusively (O_EXCL never opens
  // anything that already exists, link or not), with mode 0666 less the
  // umask, as any file the user creates (mkstemp would force 0600).
  TemporaryFile(const std::filesystem::path& directory, std::string_view prefix) {
    for (int attempt = 0; attempt < MAX_TEMPORARY_NAME_TRIES; ++attempt) {
      path_ = (directory / (std::string(prefix) + random_temporary_suffix())).string();
      fd_ = os::UniqueFd(
          os::retry_on_eintr([&] { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }));
      if (fd_.valid()) return;
      if (errno != EEXIST) break;
    }
    throw os::os_error(errno, "create temporary file " + path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryFile(TemporaryFile&&) = delete;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    if (!renamed_) ::unlink(path_.c_str());
  }

  [[nodiscard]] int fd() const noexcept { return fd_.get(); }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  void mark_renamed() noexcept { renamed_ = true; }

 private:
  std::string path_;
  os::UniqueFd fd_;
  bool renamed_ = false;
};

struct DirCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

}  // namespace

std::string temporary_prefix_of(std::string_view name) { return "." + std::string(name) + "."; }

void replace_file_atomically(const std::filesystem::path& directory, std::string_view name, std::string_view content,
                             std::string_view temporary_prefix) {
  TemporaryFile temporary(directory, temporary_prefix);
  if (!os::write_all(temporary.fd(), content)) throw os::os_error(errno, "write " + temporary.path());
  // No fsync before the rename: it would cost the agent milliseconds on the
  // emitting run, and the worst a power cut can do without it is leave an
  // empty file under the final name, which reads as "no record" and shows
  // the primer once more. A crashing process cannot leave half a file.
  const std::string target = (directory / name).string();
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    throw os::os_error(errno, "rename " + temporary.path() + " to " + target);
  }
  temporary.mark_renamed();
}

void remove_stale_temporaries(const DirectoryLock& lock, std::string_view temporary_prefix) noexcept {
  const int directory_fd = lock.hold().directory.get();
  // A descriptor of its own for the listing: readdir moves the offset of the
  // open file description, which a dup() would share with the caller's.
  const int listing_fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  const std::unique_ptr<DIR, DirCloser> listing(::fdopendir(listing_fd));
  if (!listing) {
    ::close(listing_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    if (is_temporary_name(entry->d_name, temporary_prefix)) ::unlinkat(directory_fd, entry->d_name, 0);
  }
}

}  // namespace os
