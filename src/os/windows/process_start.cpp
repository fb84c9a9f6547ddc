#include "os/process_start.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which defines its types.
#include <shellapi.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

#include "os/windows/crt_descriptor.hpp"
#include "os/windows/local_memory.hpp"
#include "os/windows/unique_handle.hpp"
#include "os/windows/wide_text.hpp"
#include "os/windows/win32_errno.hpp"
#include "os/windows/win32_error.hpp"

namespace os {
namespace {

constexpr std::array<DWORD, 3> STANDARD_HANDLES = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// The NUL device on descriptor `fd`, inheritable as a standard stream is;
// errno when it cannot be.
int fill_with_null_device(int fd) noexcept {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device.valid()) return errno_from_win32(GetLastError());
  const UniqueFd opened = descriptor_owning(std::move(device), 0);
  if (!opened.valid()) return errno;
  if (::_dup2(opened.get(), fd) != 0) return errno;
  // What Win32 calls and the children started with the standard handles
  // see, beside the C runtime's descriptor.
  SetStdHandle(STANDARD_HANDLES.at(static_cast<std::size_t>(fd)), handle_of(fd));
  return 0;
}

}  // namespace

std::vector<std::string> utf8_arguments(int /*argc*/, const char* const* /*argv*/) {
  int count = 0;
  wchar_t** const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) throw last_win32_error("CommandLineToArgvW");
  const std::unique_ptr<wchar_t*, LocalMemoryFree> owned(arguments);
  std::vector<std::string> utf8;
  for (int i = 0; i < count; ++i) utf8.push_back(to_utf8(arguments[i]));
  return utf8;
}

void ignore_write_failure_signals() noexcept {}

void die_by_signal(int signal) noexcept {
  if (signal == SIGINT || signal == SIGBREAK || signal == SIGTERM) {
    // At once, as the console's own handler ends the process: no static
    // destructor, no other thread runs on.
    // CONTROL_C_EXIT (STATUS_CONTROL_C_EXIT): how the console ends a
    // process that Ctrl+C interrupts.
    TerminateProcess(GetCurrentProcess(), CONTROL_C_EXIT);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // The C runtime's default action for the others ends the process with 3.
  std::_Exit(3);
}

ClosedStandardStreams fill_closed_standard_streams() noexcept {
  ClosedStandardStreams closed;
  const std::array<bool*, 3> was_closed{&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd <= 2; ++fd) {
    if (handle_of(fd) == INVALID_HANDLE_VALUE) {
      *was_closed.at(static_cast<std::size_t>(fd)) = true;
      if (closed.fill_error == 0) closed.fill_error = fill_with_null_device(fd);
    }
    // Binary: "\n" is written as it is, never as "\r\n", and a ^Z read is a
    // byte like any other. Only an open descriptor has a mode.
    if (handle_of(fd) != INVALID_HANDLE_VALUE) (void)::_setmode(fd, _O_BINARY);
  }
  return closed;
}

struct ScopedSignalDisposition::Previous {
  void (*handler)(int) = nullptr;
};

ScopedSignalDisposition::ScopedSignalDisposition(int signal, void (*handler)(int)) noexcept
    : signal_(signal), previous_(new (std::nothrow) Previous) {
  if (!previous_) return;
  previous_->handler = std::signal(signal, handler);
  if (previous_->handler == SIG_ERR) previous_.reset();
}

ScopedSignalDisposition::~ScopedSignalDisposition() {
  if (previous_) std::signal(signal_, previous_->handler);
}

// Windows has neither SIGPIPE, SIGXFSZ nor SIGCHLD: nothing to hold.
struct ScopedRunnerDispositions::Held {};

ScopedRunnerDispositions::ScopedRunnerDispositions() noexcept = default;

ScopedRunnerDispositions::~ScopedRunnerDispositions() = default;

}  // namespace os
