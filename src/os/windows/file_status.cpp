#include "os/file_status.hpp"

#include <windows.h>

#include "os/windows/unique_handle.hpp"
#include "os/windows/win32_errno.hpp"

// Windows has no stat() that tells one file from another: the file is
// opened for its attributes alone (directories too, through backup
// semantics), and the volume's serial number and the file's index tell it.
namespace os {
namespace {

FileKind kind_of(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info, bool link_itself) noexcept {
  if (link_itself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::symbolic_link;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::directory;
  switch (GetFileType(file)) {
    case FILE_TYPE_DISK: return FileKind::regular;
    case FILE_TYPE_CHAR: return FileKind::character_device;
    case FILE_TYPE_PIPE: return FileKind::fifo;
    default: return FileKind::other;
  }
}

std::optional<FileStatus> status_of(const std::filesystem::path& path, bool link_itself) noexcept {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (link_itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const UniqueHandle file(CreateFileW(path.wstring().c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      flags, nullptr));
  if (!file.valid()) {
    set_errno_from_last_error();
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info) == 0) {
    // A device or a pipe has no such information: its kind alone.
    const FileKind kind = kind_of(file.get(), info, link_itself);
    if (kind == FileKind::regular || kind == FileKind::directory) {
      set_errno_from_last_error();
      return std::nullopt;
    }
    return FileStatus{kind, 0, 0, 0};
  }
  return FileStatus{kind_of(file.get(), info, link_itself), info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, 0};
}

}  // namespace

std::optional<FileStatus> file_status(const std::filesystem::path& path) noexcept { return status_of(path, false); }

std::optional<FileStatus> link_status(const std::filesystem::path& path) noexcept { return status_of(path, true); }

}  // namespace os
