#include "os/read_file.hpp"

#include <windows.h>

#include <array>

#include "os/windows/unique_handle.hpp"

namespace os {

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // Shared for writing and deleting: a writer may replace the file (rename
  // over it) or remove it while it is read, as on POSIX. Links are
  // followed; what the path leads to is checked on the open handle, so a
  // file swapped in between cannot slip through. Opening a device (CON,
  // NUL, a COM port) or a pipe does not wait: the check refuses it before
  // any read.
  const UniqueHandle file(CreateFileW(path.wstring().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info) == 0 ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }

  std::string content;
  std::array<char, 4096> chunk;
  for (;;) {
    // One byte past the bound is enough to know the file is too large.
    const std::size_t room = max_bytes - content.size();
    const std::size_t wanted = room < chunk.size() ? room + 1 : chunk.size();
    DWORD got = 0;
    if (ReadFile(file.get(), chunk.data(), static_cast<DWORD>(wanted), &got, nullptr) == 0) return std::nullopt;
    if (got == 0) return content;
    content.append(chunk.data(), got);
    if (content.size() > max_bytes) return std::nullopt;
  }
}

}  // namespace os
