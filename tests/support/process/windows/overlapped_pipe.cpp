#include "support/process/windows/overlapped_pipe.hpp"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "os/system_call.hpp"
#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

namespace fixture::process::windows {

namespace {

// What the pipe holds before a writer waits: as much as a Linux pipe.
constexpr DWORD PIPE_BUFFER_BYTES = 64 * 1024;

// Unique on the machine: this process's id, a count of its pipes, and the
// tick count, so that a pipe left by an ended process of the same id is no
// clash either (FILE_FLAG_FIRST_PIPE_INSTANCE refuses a name in use).
std::wstring unique_pipe_name() {
  static std::atomic<unsigned long long> count{0};
  return L"\\\\.\\pipe\\qor-process-runner-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(count.fetch_add(1)) + L"-" + std::to_wstring(GetTickCount64());
}

}  // namespace

OverlappedPipe make_overlapped_pipe(bool child_reads) {
  const std::wstring name = unique_pipe_name();
  const std::string shown = os::to_utf8(name);
  OverlappedPipe pipe;
  pipe.parent_end = os::UniqueHandle(CreateNamedPipeW(
      name.c_str(),
      (child_reads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, PIPE_BUFFER_BYTES,
      PIPE_BUFFER_BYTES, 0, nullptr));
  if (!pipe.parent_end.valid()) throw os::last_win32_error("CreateNamedPipeW " + shown);
  // The attributes' right lets the child ask its handle's state, as a C
  // runtime does of its standard streams.
  os::UniqueHandle child_end(CreateFileW(
      name.c_str(), child_reads ? GENERIC_READ | FILE_WRITE_ATTRIBUTES : GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
      nullptr, OPEN_EXISTING, 0, nullptr));
  if (!child_end.valid()) throw os::last_win32_error("CreateFileW " + shown);
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(child_end.get()), _O_BINARY | (child_reads ? _O_RDONLY : _O_WRONLY));
  if (fd < 0) throw os::os_error(errno, "_open_osfhandle " + shown);
  // The descriptor owns the handle from here on.
  (void)child_end.release();
  pipe.child_end = os::UniqueFd(fd);
  return pipe;
}

}  // namespace fixture::process::windows
