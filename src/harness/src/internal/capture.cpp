/*
 * Gives a test's thread its own output stream through a thread-local pointer that CaptureScope
 * sets and later restores. The stream writes either to a CaptureBuffer, which gathers text under a
 * lock, or to a LineForwardingBuffer, which holds text back until a newline completes it.
 */
#include "internal/capture.hpp"

#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

thread_local std::ostream* t_test_stream = nullptr;

}  // namespace

LineForwardingBuffer::int_type LineForwardingBuffer::overflow(int_type ch) {
  // End-of-file means there is no character to store; `not_eof` reports success.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  pending_.push_back(traits_type::to_char_type(ch));
  if (ch == '\n') forward_complete_lines();
  return ch;
}

std::streamsize LineForwardingBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  forward_complete_lines();
  return count;
}

int LineForwardingBuffer::sync() {
  if (!pending_.empty()) sink_.write_text(text::terminal_safe(pending_));
  pending_.clear();
  return 0;
}

// With "a\nb\nc" pending, "a\nb\n" goes to the sink in one write and "c" stays for later.
void LineForwardingBuffer::forward_complete_lines() {
  const std::size_t last_newline = pending_.rfind('\n');
  if (last_newline == std::string::npos) return;
  sink_.write_text(text::terminal_safe(std::string_view(pending_).substr(0, last_newline + 1)));
  pending_.erase(0, last_newline + 1);
}

std::string CaptureBuffer::text() const {
  const std::lock_guard lock(mutex_);
  return text_;
}

CaptureBuffer::int_type CaptureBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const std::lock_guard lock(mutex_);
  text_.push_back(traits_type::to_char_type(ch));
  return ch;
}

std::streamsize CaptureBuffer::xsputn(const char* text, std::streamsize count) {
  const std::lock_guard lock(mutex_);
  text_.append(text, static_cast<std::size_t>(count));
  return count;
}

// `stream_` may point at `forwarded_`, which is declared first and so outlives it. Keeping the
// previous pointer lets scopes nest.
CaptureScope::CaptureScope(CaptureMode mode, OutputSink& sink, CaptureBuffer& captured)
    : forwarded_(sink),
      stream_(mode == CaptureMode::capture ? static_cast<std::streambuf*>(&captured) : &forwarded_),
      previous_(t_test_stream) {
  t_test_stream = &stream_;
}

CaptureScope::~CaptureScope() {
  t_test_stream = previous_;
  // A last line without its newline still belongs to the test's output.
  stream_.flush();
}

std::ostream* current_test_stream() noexcept { return t_test_stream; }

}  // namespace harness::internal
