// An iterative walk with one directory open at a time. Each level of the walk
// keeps the names of the subdirectories it has yet to empty, so a directory
// is read once, not once per subdirectory; the walk reads a directory again
// only when removing it finds it not empty (something was added meanwhile),
// a bounded number of times.
#include "support/sandbox/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "support/sandbox/posix/entry_type.hpp"

namespace fixture {
namespace {

// How often one directory may turn out not empty when it is removed before
// the removal gives up: something keeps writing into it.
constexpr int MAX_READS_OF_ONE_DIRECTORY = 8;

// A message names at most this many levels of a path, the first and the last
// ones, with "…" between.
constexpr std::size_t LEVELS_NAMED = 8;

struct Level {
  std::string name;  // the whole root path for the first level
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<std::string> subdirectories;  // still to empty and remove
  bool read = false;                        // its entries were read since it was last found not empty
  int reads = 0;
};

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

class TreeRemover {
 public:
  explicit TreeRemover(const std::filesystem::path& root) : root_(root) {}

  void run() {
    struct stat status {};
    if (os::retry_on_eintr([&] { return ::lstat(root_.c_str(), &status); }) != 0) {
      if (errno == ENOENT) return;
      throw os::os_error(errno, fmt::format("lstat {}", root_.string()));
    }
    if (!S_ISDIR(status.st_mode)) {
      if (::unlink(root_.c_str()) != 0 && errno != ENOENT) {
        throw os::os_error(errno, fmt::format("unlink {}", root_.string()));
      }
      return;
    }
    // An empty directory goes without a descriptor, which counts when none
    // is left (a run at its descriptor limit whose hook never started).
    if (os::retry_on_eintr([&] { return ::rmdir(root_.c_str()); }) == 0) return;
    current_ = open_directory(AT_FDCWD, root_.string(), root_.string());
    if (!current_.valid()) return;  // gone, or no longer a directory, meanwhile
    levels_.push_back(level_of(root_.string(), current_.get()));
    walk();
  }

 private:
  void walk() {
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (!level.read) read_entries(level);
      if (!level.subdirectories.empty()) {
        descend(level);
      } else {
        remove_current();
      }
    }
  }

  // Unlinks every entry of the current directory that is not a directory and
  // notes the subdirectories.
  void read_entries(Level& level) {
    if (++level.reads > MAX_READS_OF_ONE_DIRECTORY) {
      throw os::os_error(ENOTEMPTY,
                         fmt::format("rmdir {} (it kept filling up while it was being removed)", current_path()));
    }
    // A description of its own, read from the start; the current one stays
    // in place for the calls made by name.
    const int listing =
        os::retry_on_eintr([&] { return ::openat(current_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    os::check_errno(listing, fmt::format("open {}", current_path()));
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));  // owns `listing` from here on
    if (!dir) {
      const int error = errno;
      ::close(listing);
      throw os::os_error(error, fmt::format("fdopendir {}", current_path()));
    }

    level.subdirectories.clear();
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) throw os::os_error(errno, fmt::format("readdir {}", current_path()));
        break;
      }
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      if (is_directory(*entry)) {
        level.subdirectories.emplace_back(entry->d_name);
      } else {
        unlink_entry(level, entry->d_name);
      }
    }
    level.read = true;
  }

  // Whether the entry is a directory itself, not a link to one.
  bool is_directory(const dirent& entry) const {
    if (const std::optional<bool> known = is_directory_by_type(entry)) return *known;
    struct stat status {};
    if (os::retry_on_eintr([&] { return ::fstatat(current_.get(), entry.d_name, &status, AT_SYMLINK_NOFOLLOW); }) !=
        0) {
      return false;  // gone meanwhile: unlinking it finds nothing to do
    }
    return S_ISDIR(status.st_mode);
  }

  void unlink_entry(Level& level, const char* name) {
    if (os::retry_on_eintr([&] { return ::unlinkat(current_.get(), name, 0); }) == 0 || errno == ENOENT) return;
    const int error = errno;
    // Turned into a directory since it was read.
    if (error == EISDIR || error == EPERM) {
      struct stat status {};
      if (::fstatat(current_.get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
        level.subdirectories.emplace_back(name);
        return;
      }
    }
    throw os::os_error(error, fmt::format("unlinkat {}", current_path(name)));
  }

  // Enters the last subdirectory noted, closing the current directory.
  void descend(Level& level) {
    std::string name = std::move(level.subdirectories.back());
    level.subdirectories.pop_back();
    os::UniqueFd child = open_directory(current_.get(), name, current_path(name));
    if (!child.valid()) return;  // gone, or replaced by something else that was unlinked
    Level next = level_of(std::move(name), child.get());
    levels_.push_back(std::move(next));  // invalidates `level`
    current_ = std::move(child);
  }

  // Removes the current directory, now found empty, and climbs to its parent.
  void remove_current() {
    if (levels_.size() == 1) {
      if (os::retry_on_eintr([&] { return ::rmdir(root_.c_str()); }) == 0 || errno == ENOENT) {
        current_.reset();
        levels_.pop_back();
      } else {
        const int error = errno;
        found_not_empty(error, fmt::format("rmdir {}", root_.string()));
      }
      return;
    }
    os::UniqueFd parent(
        os::retry_on_eintr([&] { return ::openat(current_.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    os::check_errno(parent.get(), fmt::format("open {}/..", current_path()));
    const Level& parent_level = levels_[levels_.size() - 2];
    struct stat status {};
    os::check_errno(::fstat(parent.get(), &status), fmt::format("fstat {}/..", current_path()));
    if (status.st_dev != parent_level.device || status.st_ino != parent_level.inode) {
      throw os::os_error(
          ESTALE, fmt::format("climb out of {} (the tree was moved while it was being removed)", current_path()));
    }
    const std::string& name = levels_.back().name;
    if (os::retry_on_eintr([&] { return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR); }) == 0 ||
        errno == ENOENT) {
      current_ = std::move(parent);
      levels_.pop_back();
    } else {
      const int error = errno;
      found_not_empty(error, fmt::format("unlinkat {}", current_path()));
    }
  }

  // The current directory could not be removed: read it again when it was
  // not empty, give up otherwise.
  void found_not_empty(int error, const std::string& call) {
    if (error != ENOTEMPTY && error != EEXIST) throw os::os_error(error, call);
    levels_.back().read = false;
  }

  // Opens the directory `name` in `parent` without following a link, with
  // full rights for its owner. An invalid descriptor when it is gone or no
  // longer a directory; for the latter, the entry is unlinked.
  static os::UniqueFd open_directory(int parent, const std::string& name, const std::string& shown_path) {
    const auto open = [&] {
      return os::retry_on_eintr(
          [&] { return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    };
    os::UniqueFd fd(open());
    if (!fd.valid() && errno == EACCES) {
      // Without read or search rights. fchmodat follows links, so the entry
      // is checked first; nothing but the test's own killed processes
      // could swap it meanwhile.
      struct stat status {};
      if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) &&
          ::fchmodat(parent, name.c_str(), (status.st_mode & 07777) | S_IRWXU, 0) == 0) {
        fd = os::UniqueFd(open());
      } else {
        errno = EACCES;
      }
    }
    if (!fd.valid()) {
      if (errno == ENOENT) return fd;
      if (errno == ENOTDIR || errno == ELOOP) {
        // A link or a file in its place: removed as any entry that is not a
        // directory.
        if (os::retry_on_eintr([&] { return ::unlinkat(parent, name.c_str(), 0); }) == 0 || errno == ENOENT) {
          return fd;
        }
        throw os::os_error(errno, fmt::format("unlinkat {}", shown_path));
      }
      throw os::os_error(errno, fmt::format("open {}", shown_path));
    }
    struct stat status {};
    os::check_errno(::fstat(fd.get(), &status), fmt::format("fstat {}", shown_path));
    if ((status.st_mode & S_IRWXU) != S_IRWXU) {
      os::check_errno(::fchmod(fd.get(), (status.st_mode & 07777) | S_IRWXU), fmt::format("chmod {}", shown_path));
    }
    return fd;
  }

  static Level level_of(std::string name, int fd) {
    struct stat status {};
    os::check_errno(::fstat(fd, &status), fmt::format("fstat {}", name));
    Level level;
    level.name = std::move(name);
    level.device = status.st_dev;
    level.inode = status.st_ino;
    return level;
  }

  // The current directory's path for messages, with `leaf` added when given;
  // the middle of a deep path is left out.
  [[nodiscard]] std::string current_path(std::string_view leaf = {}) const {
    std::vector<std::string_view> parts;
    parts.reserve(levels_.size() + 1);
    for (const Level& level : levels_) parts.emplace_back(level.name);
    if (!leaf.empty()) parts.push_back(leaf);
    std::string path;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts.size() > LEVELS_NAMED && i == LEVELS_NAMED / 2) {
        path += fmt::format("/…({} levels)…", parts.size() - LEVELS_NAMED);
        i = parts.size() - LEVELS_NAMED / 2;
      }
      if (i > 0) path += '/';
      path += parts[i];
    }
    return path;
  }

  const std::filesystem::path& root_;
  std::vector<Level> levels_;
  os::UniqueFd current_;  // the directory of levels_.back()
};

}  // namespace

void remove_tree(const std::filesystem::path& root) { TreeRemover(root).run(); }

}  // namespace fixture
