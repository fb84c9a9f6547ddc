#pragma once
// Where test_output() writes on a test's thread: a buffer of the test's own,
// or standard output straight away with --nocapture.
//
// The stream is thread-local, so threads that a test starts itself write to
// standard output through std::cout, uncaptured.

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "internal/output_sink.hpp"

namespace harness::internal {

enum class CaptureMode { capture, pass_through };

// Passes whole lines on to the sink as they are completed, and the rest on
// flush, so that pass-through output of parallel tests mixes only by line.
// Standard output is a terminal's more often than not, so the lines pass
// through text::terminal_safe.
class LineForwardingBuffer final : public std::streambuf {
 public:
  explicit LineForwardingBuffer(OutputSink& sink) : sink_(sink) {}

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void forward_complete_lines();

  OutputSink& sink_;
  std::string pending_;
};

// A test's captured output. The test's thread writes it; the runner may
// read it at any time, so that a test given up at its deadline still shows
// what it printed.
class CaptureBuffer final : public std::streambuf {
 public:
  [[nodiscard]] std::string text() const;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;

 private:
  mutable std::mutex mutex_;
  std::string text_;  // guarded by mutex_
};

// Makes test_output() on the calling thread write to this scope's stream
// until the scope ends.
class [[nodiscard]] CaptureScope {
 public:
  // Writes to `captured` or, when passing through, to `sink`.
  CaptureScope(CaptureMode mode, OutputSink& sink, CaptureBuffer& captured);
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
  ~CaptureScope();

 private:
  LineForwardingBuffer forwarded_;
  std::ostream stream_;
  std::ostream* previous_;
};

// The calling thread's test stream, or null outside a CaptureScope.
[[nodiscard]] std::ostream* current_test_stream() noexcept;

}  // namespace harness::internal
