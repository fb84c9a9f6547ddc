#include "os/file.hpp"

#include <windows.h>
// sddl.h needs windows.h's declarations before it.
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "os/system_call.hpp"
#include "os/temporary_name.hpp"
#include "os/windows/crt_descriptor.hpp"
#include "os/windows/local_memory.hpp"
#include "os/windows/unique_handle.hpp"
#include "os/windows/wide_text.hpp"
#include "os/windows/win32_errno.hpp"
#include "os/windows/win32_error.hpp"

namespace os {
namespace {

// Full control for the directory's owner alone, inherited by what is made
// in it; no other entry, and none inherited from the parent (P).
constexpr const wchar_t* OWNER_ONLY = L"D:P(A;OICI;FA;;;OW)";

}  // namespace

UniqueFd open_for_writing(const std::filesystem::path& path, WriteMode mode) noexcept {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write at
  // the end, as O_APPEND does. Shared for reading, writing and deleting, so
  // that another process may read, replace or remove the file meanwhile.
  const DWORD access = mode == WriteMode::append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE;
  UniqueHandle file(CreateFileW(path.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    std::error_code ignored;
    // A directory is refused as access denied; POSIX says what it is.
    errno =
        error == ERROR_ACCESS_DENIED && std::filesystem::is_directory(path, ignored) ? EISDIR : errno_from_win32(error);
    return UniqueFd();
  }
  return descriptor_owning(std::move(file), mode == WriteMode::append ? _O_APPEND : 0);
}

std::optional<bool> is_regular_file(int fd) noexcept {
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  SetLastError(ERROR_SUCCESS);
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    if (GetLastError() != ERROR_SUCCESS) {
      set_errno_from_last_error();
      return std::nullopt;
    }
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) {
    set_errno_from_last_error();
    return std::nullopt;
  }
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool truncate_to_empty(int fd) noexcept { return ::_chsize_s(fd, 0) == 0; }

bool remove_file(const std::filesystem::path& path) noexcept { return ::_wunlink(path.wstring().c_str()) == 0; }

std::filesystem::path create_private_directory(const std::filesystem::path& parent, std::string_view prefix) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(OWNER_ONLY, SDDL_REVISION_1, &descriptor, nullptr) == 0) {
    throw last_win32_error("ConvertStringSecurityDescriptorToSecurityDescriptorW for a private directory");
  }
  const std::unique_ptr<void, LocalMemoryFree> owned(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  std::filesystem::path directory;
  for (int attempt = 0; attempt < MAX_TEMPORARY_NAME_TRIES; ++attempt) {
    directory = parent / (std::string(prefix) + random_temporary_suffix());
    if (CreateDirectoryW(directory.wstring().c_str(), &attributes) != 0) return directory;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw last_win32_error("CreateDirectoryW " + utf8_path(directory));
}

bool create_directory_if_missing(const std::filesystem::path& path) noexcept {
  if (CreateDirectoryW(path.wstring().c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS) return true;
  set_errno_from_last_error();
  return false;
}

}  // namespace os
