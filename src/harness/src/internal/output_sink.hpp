#pragma once
// The harness's standard output. Reports and pass-through test output are
// written to the file descriptor directly, not through stdio, so that every
// failed write is seen (a full disk, a closed pipe) and the run can end with
// the failure status instead of a report silently cut short.

#include <array>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

namespace harness::internal {

// A buffered stream buffer over a file descriptor it does not own. The first
// failed write is remembered and every later write fails too. A descriptor
// that is non-blocking is written as a blocking one would be: EAGAIN waits
// for the reader (poll) and is never a failure.
class FdStreamBuffer final : public std::streambuf {
 public:
  explicit FdStreamBuffer(int fd);
  FdStreamBuffer(const FdStreamBuffer&) = delete;
  FdStreamBuffer& operator=(const FdStreamBuffer&) = delete;
  ~FdStreamBuffer() override;

  [[nodiscard]] std::error_code error() const noexcept { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  std::array<char, 8192> storage_{};
  std::error_code error_;
};

// Standard output shared by the main thread's reporter and the test threads'
// pass-through output (--nocapture). Each piece is written whole under one
// lock, so lines from different threads never mix.
class OutputSink {
 public:
  explicit OutputSink(int fd);
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  // The stream a reporter writes to; only inside emit().
  [[nodiscard]] std::ostream& stream() noexcept { return stream_; }

  // Runs `write` under the lock, then flushes, so what it wrote is seen at
  // once.
  template <class Write>
  void emit(Write&& write) {
    std::lock_guard lock(mutex_);
    write();
    stream_.flush();
  }

  // Writes and flushes `text` under the lock.
  void write_text(std::string_view text);

  // The first write error, or none. Read it when no test thread still runs.
  [[nodiscard]] std::error_code error() const noexcept { return buffer_.error(); }

 private:
  std::mutex mutex_;
  FdStreamBuffer buffer_;
  std::ostream stream_;
};

}  // namespace harness::internal
