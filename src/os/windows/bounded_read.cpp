#include "os/bounded_read.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "os/timed_write.hpp"
#include "os/windows/crt_descriptor.hpp"
#include "os/windows/transfer_by.hpp"
#include "os/windows/win32_errno.hpp"

// Windows waits on no pipe for data: a pipe is asked how much it holds
// (PeekNamedPipe) and read only then, and asked again after short, growing
// pauses while it holds nothing. A file is read directly; a console (or
// any other character device), and a pipe that cannot be asked, through a
// read on a thread of its own that the deadline cancels (transfer_by.hpp).
namespace os {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t CHUNK = 16384;
constexpr std::chrono::milliseconds LONGEST_PAUSE{10};

// Appends `got` to the input, keeping at most `cap` bytes; true once the
// cap is passed.
bool take(BoundedRead& input, std::string_view got, std::size_t cap) {
  const std::size_t room = cap - input.bytes.size();
  if (got.size() > room) {
    input.bytes.append(got.substr(0, room));
    input.end = BoundedRead::End::too_large;
    return true;
  }
  input.bytes.append(got);
  return false;
}

// Never more than one byte past the cap: that byte is the proof.
DWORD wanted(const BoundedRead& input, std::size_t cap) {
  const std::size_t room = cap - input.bytes.size();
  return static_cast<DWORD>(room < CHUNK ? room + 1 : CHUNK);
}

BoundedRead failed(BoundedRead input, int error_number) {
  input.end = error_number == ETIMEDOUT ? BoundedRead::End::timed_out : BoundedRead::End::read_failed;
  input.read_errno = error_number;
  return input;
}

BoundedRead read_device(HANDLE device, std::size_t cap, Deadline deadline);

// A pipe that cannot be peeked at (wine's for a POSIX pipe it was given)
// is read as a device is.
bool cannot_peek(DWORD error) noexcept { return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION; }

BoundedRead read_pipe(HANDLE pipe, std::size_t cap, Deadline deadline) {
  BoundedRead input;
  std::array<char, CHUNK> chunk;
  std::chrono::milliseconds pause{1};
  for (;;) {
    DWORD available = 0;
    if (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) == 0) {
      // Every writer has closed its end and the pipe is drained: the end.
      if (GetLastError() == ERROR_BROKEN_PIPE) return input;
      if (input.bytes.empty() && cannot_peek(GetLastError())) return read_device(pipe, cap, deadline);
      return failed(std::move(input), errno_from_win32(GetLastError()));
    }
    if (available == 0) {
      const auto now = Clock::now();
      if (now >= deadline) return failed(std::move(input), ETIMEDOUT);
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
      pause = std::min(pause * 2, LONGEST_PAUSE);
      continue;
    }
    pause = std::chrono::milliseconds{1};
    DWORD got = 0;
    // At most what the pipe holds: the read returns at once.
    const DWORD size = std::min({available, wanted(input, cap), static_cast<DWORD>(chunk.size())});
    if (ReadFile(pipe, chunk.data(), size, &got, nullptr) == 0) {
      if (GetLastError() == ERROR_BROKEN_PIPE) return input;
      return failed(std::move(input), errno_from_win32(GetLastError()));
    }
    if (take(input, std::string_view(chunk.data(), got), cap)) return input;
  }
}

BoundedRead read_file(HANDLE file, std::size_t cap) {
  BoundedRead input;
  std::array<char, CHUNK> chunk;
  for (;;) {
    DWORD got = 0;
    if (ReadFile(file, chunk.data(), wanted(input, cap), &got, nullptr) == 0) {
      if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return input;
      return failed(std::move(input), errno_from_win32(GetLastError()));
    }
    if (got == 0) return input;
    if (take(input, std::string_view(chunk.data(), got), cap)) return input;
  }
}

BoundedRead read_device(HANDLE device, std::size_t cap, Deadline deadline) {
  BoundedRead input;
  for (;;) {
    if (Clock::now() >= deadline) return failed(std::move(input), ETIMEDOUT);
    const Transfer got = read_by(device, wanted(input, cap), deadline);
    if (got.end == Transfer::End::timed_out) return failed(std::move(input), ETIMEDOUT);
    if (got.end == Transfer::End::failed) {
      if (got.error == ERROR_HANDLE_EOF || got.error == ERROR_BROKEN_PIPE) return input;
      return failed(std::move(input), errno_from_win32(got.error));
    }
    if (got.bytes.empty()) return input;
    if (take(input, got.bytes, cap)) return input;
  }
}

}  // namespace

BoundedRead read_bounded(int fd, std::size_t cap, std::chrono::milliseconds timeout) {
  const Deadline deadline = Clock::now() + timeout;
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return failed({}, EBADF);
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: return read_pipe(handle, cap, deadline);
    case FILE_TYPE_DISK: return read_file(handle, cap);
    default: return read_device(handle, cap, deadline);
  }
}

}  // namespace os
