/*
 * Turns what stat() and lstat() report into a FileStatus. Both queries share status_from() and
 * differ only in whether a symbolic link at the end of the path is followed. After a failed call
 * they return at once, which leaves errno for the caller.
 */
#include "os/file_status.hpp"

#include <sys/stat.h>

namespace os {
namespace {

FileKind kind_of(mode_t mode) noexcept {
  if (S_ISREG(mode)) return FileKind::regular;
  if (S_ISDIR(mode)) return FileKind::directory;
  // Reached only from link_status(), since stat() has already followed any link.
  if (S_ISLNK(mode)) return FileKind::symbolic_link;
  if (S_ISFIFO(mode)) return FileKind::fifo;
  if (S_ISSOCK(mode)) return FileKind::socket;
  if (S_ISCHR(mode)) return FileKind::character_device;
  if (S_ISBLK(mode)) return FileKind::block_device;
  return FileKind::other;
}

FileStatus status_from(const struct stat& info) noexcept {
  // In the order of FileStatus's fields: st_dev with st_ino identifies the file, while st_rdev
  // means something only for device nodes.
  return {kind_of(info.st_mode), static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_rdev)};
}

}  // namespace

std::optional<FileStatus> file_status(const std::filesystem::path& path) noexcept {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return status_from(info);
}

std::optional<FileStatus> link_status(const std::filesystem::path& path) noexcept {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return status_from(info);
}

}  // namespace os
