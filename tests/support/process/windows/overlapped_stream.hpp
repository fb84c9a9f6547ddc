#pragma once
// The runner's end of one piped stream of a child, moved by overlapped I/O:
// each has an event that one WaitForMultipleObjects() watches while a
// transfer is under way, and each transfer is taken up without blocking.
// Neither waits; an outstanding transfer is cancelled and awaited before its
// buffer goes, whatever way the run ends.

#include <windows.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "os/windows/unique_handle.hpp"
#include "support/process/bounded_capture.hpp"

namespace fixture::process::windows {

// A captured output: read until the child's last writer closes it (the pipe
// breaks), what comes past the capture's bound counted and dropped.
class OutputReader {
 public:
  // Throws std::system_error naming CreateEventW and the stream.
  OutputReader(os::UniqueHandle pipe, std::size_t limit, const char* stream);
  ~OutputReader();
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;

  [[nodiscard]] bool open() const noexcept { return pipe_.valid(); }
  // Signalled when the read under way completes; for the wait while open().
  [[nodiscard]] HANDLE event() const noexcept { return event_.get(); }

  // Takes what the completed reads brought, at most about `max_bytes`, and
  // leaves a read under way while the pipe is open. Throws std::system_error
  // naming ReadFile and the stream when a read fails other than by the pipe
  // breaking, std::bad_alloc when the capture cannot grow.
  void take(std::size_t max_bytes);
  // Once every writer is gone or out of reach: takes what the pipe holds
  // now, at most `max_bytes`, without waiting for more, and closes it.
  void take_remaining(std::size_t max_bytes);

  BoundedCapture& capture() noexcept { return capture_; }

 private:
  void start_read();
  void cancel() noexcept;
  void close() noexcept;

  os::UniqueHandle pipe_;
  os::UniqueHandle event_;
  BoundedCapture capture_;
  const char* stream_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  std::array<char, 64 * 1024> buffer_{};
};

// A piped input: `bytes` written a chunk at a time, then closed, which the
// child reads as the end of its input. A child that goes without reading
// all of it breaks the pipe, which ends the input quietly.
class InputWriter {
 public:
  // Throws std::system_error naming CreateEventW.
  InputWriter(os::UniqueHandle pipe, std::string_view bytes);
  ~InputWriter();
  InputWriter(const InputWriter&) = delete;
  InputWriter& operator=(const InputWriter&) = delete;

  [[nodiscard]] bool open() const noexcept { return pipe_.valid(); }
  [[nodiscard]] HANDLE event() const noexcept { return event_.get(); }

  // Takes up a completed write and starts the next, until one is under way
  // or all is written. Never throws: a write that fails ends the input.
  void feed() noexcept;

 private:
  void close() noexcept;

  os::UniqueHandle pipe_;
  os::UniqueHandle event_;
  std::string_view unwritten_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
};

}  // namespace fixture::process::windows
