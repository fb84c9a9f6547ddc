#include "support/process/windows/overlapped_stream.hpp"

#include <algorithm>
#include <string>

#include "os/windows/win32_error.hpp"

namespace fixture::process::windows {

namespace {

constexpr DWORD WRITE_CHUNK_BYTES = 64 * 1024;

// Manual-reset: a read or write under way resets it, its completion sets it.
os::UniqueHandle make_event(const std::string& purpose) {
  os::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) throw os::last_win32_error("CreateEventW for " + purpose);
  return event;
}

// The pipe's other end is gone: the end of a stream, not a failure.
bool is_broken_pipe(DWORD error) noexcept {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

// Cancels the transfer under way on `pipe` and waits until it is over, so
// that the system no longer writes to its OVERLAPPED or buffer. Returns the
// bytes it moved before the cancellation took, 0 when none.
DWORD cancel_transfer(HANDLE pipe, OVERLAPPED& overlapped) noexcept {
  CancelIoEx(pipe, &overlapped);
  DWORD moved = 0;
  if (!GetOverlappedResult(pipe, &overlapped, &moved, TRUE)) return 0;
  return moved;
}

}  // namespace

OutputReader::OutputReader(os::UniqueHandle pipe, std::size_t limit, const char* stream)
    : pipe_(std::move(pipe)), event_(make_event(stream)), capture_(limit), stream_(stream) {
  if (open()) start_read();
}

OutputReader::~OutputReader() { close(); }

void OutputReader::start_read() {
  overlapped_ = OVERLAPPED{};
  overlapped_.hEvent = event_.get();
  if (ReadFile(pipe_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr, &overlapped_) ||
      GetLastError() == ERROR_IO_PENDING) {
    pending_ = true;
    return;
  }
  const DWORD error = GetLastError();
  if (is_broken_pipe(error)) {
    close();
    return;
  }
  throw os::win32_error(error, std::string("ReadFile ") + stream_);
}

void OutputReader::take(std::size_t max_bytes) {
  std::size_t taken = 0;
  while (open() && pending_) {
    DWORD got = 0;
    if (!GetOverlappedResult(pipe_.get(), &overlapped_, &got, FALSE)) {
      const DWORD error = GetLastError();
      if (error == ERROR_IO_INCOMPLETE) return;
      pending_ = false;
      if (is_broken_pipe(error)) {
        close();
        return;
      }
      throw os::win32_error(error, std::string("ReadFile ") + stream_);
    }
    pending_ = false;
    capture_.add(std::string_view(buffer_.data(), got));
    taken += got;
    // The next read is started either way; past `max_bytes` its completion
    // waits for the next round, so that one stream cannot hold the others.
    start_read();
    if (taken >= max_bytes) return;
  }
}

void OutputReader::take_remaining(std::size_t max_bytes) {
  std::size_t taken = 0;
  if (open() && pending_) {
    const DWORD got = cancel_transfer(pipe_.get(), overlapped_);
    pending_ = false;
    capture_.add(std::string_view(buffer_.data(), got));
    taken += got;
  }
  while (open() && taken < max_bytes) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe_.get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) break;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>({available, buffer_.size(), max_bytes - taken}));
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    DWORD got = 0;
    // What the pipe holds is there: the read completes at once.
    if (!ReadFile(pipe_.get(), buffer_.data(), wanted, nullptr, &overlapped_) && GetLastError() != ERROR_IO_PENDING) {
      break;
    }
    if (!GetOverlappedResult(pipe_.get(), &overlapped_, &got, TRUE)) break;
    capture_.add(std::string_view(buffer_.data(), got));
    taken += got;
  }
  close();
}

void OutputReader::close() noexcept {
  if (pending_) cancel_transfer(pipe_.get(), overlapped_);
  pending_ = false;
  pipe_.reset();
}

InputWriter::InputWriter(os::UniqueHandle pipe, std::string_view bytes)
    : pipe_(std::move(pipe)), event_(make_event("standard input")), unwritten_(bytes) {}

InputWriter::~InputWriter() { close(); }

void InputWriter::feed() noexcept {
  while (open()) {
    if (pending_) {
      DWORD written = 0;
      if (!GetOverlappedResult(pipe_.get(), &overlapped_, &written, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE) return;
        pending_ = false;
        close();
        return;
      }
      pending_ = false;
      unwritten_.remove_prefix(written);
    }
    if (unwritten_.empty()) {
      close();
      return;
    }
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(unwritten_.size(), WRITE_CHUNK_BYTES));
    if (!WriteFile(pipe_.get(), unwritten_.data(), chunk, nullptr, &overlapped_) &&
        GetLastError() != ERROR_IO_PENDING) {
      close();
      return;
    }
    pending_ = true;
  }
}

void InputWriter::close() noexcept {
  if (pending_) cancel_transfer(pipe_.get(), overlapped_);
  pending_ = false;
  pipe_.reset();
}

}  // namespace fixture::process::windows
