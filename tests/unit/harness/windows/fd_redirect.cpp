// The Windows twin of posix/fd_redirect.cpp: the C runtime's descriptors
// moved with _dup2, which also points the process's standard handle at the
// new file for descriptors 0 to 2; the temporary file is deleted when its
// last handle closes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "fd_redirect.hpp"
#include "os/path_text.hpp"
#include "os/system_call.hpp"
#include "os/temporary_name.hpp"
#include "os/windows/crt_descriptor.hpp"
#include "os/windows/unique_handle.hpp"
#include "os/windows/win32_error.hpp"

namespace harness_test {
namespace {

int checked(int result, const char* call) {
  if (result < 0) throw os::os_error(errno, call);
  return result;
}

// A new file in the temporary directory, gone once its last handle closes,
// readable and writable, as a binary C runtime descriptor.
int temporary_file() {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("harness-test-output-" + os::random_temporary_suffix());
  os::UniqueHandle file(CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.valid()) throw os::last_win32_error("CreateFileW " + os::utf8_of(path));
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_BINARY);
  if (fd < 0) throw os::os_error(errno, "_open_osfhandle " + os::utf8_of(path));
  (void)file.release();  // the descriptor owns it now
  return fd;
}

}  // namespace

FdRedirect::FdRedirect(int fd) : fd_(fd), saved_(-1) {
  file_ = temporary_file();
  // GoogleTest's own output goes through stdio: flush it before fd 1 moves.
  std::fflush(nullptr);
  saved_ = checked(::_dup(fd_), "_dup");
  checked(::_dup2(file_, fd_), "_dup2");
}

FdRedirect::FdRedirect(int fd, int target) : fd_(fd), saved_(-1) {
  std::fflush(nullptr);
  saved_ = checked(::_dup(fd_), "_dup");
  checked(::_dup2(target, fd_), "_dup2");
}

FdRedirect::~FdRedirect() {
  std::fflush(nullptr);
  ::_dup2(saved_, fd_);
  ::_close(saved_);
  if (file_ >= 0) ::_close(file_);
}

std::string FdRedirect::text() const {
  // The C runtime buffers a standard error that is not a console, as it
  // buffers standard output: what the harness printed through stdio is in
  // the file only once flushed.
  std::fflush(nullptr);
  // Read by offset: the descriptor's own position is the writer's.
  const HANDLE file = os::handle_of(file_);
  std::string text;
  char buffer[4096];
  for (std::uint64_t offset = 0;;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &count, &at) || count == 0) break;
    text.append(buffer, count);
    offset += count;
  }
  return text;
}

}  // namespace harness_test
