#include "internal/output_sink.hpp"

#include <cerrno>
#include <string_view>

#include "os/timed_write.hpp"

namespace harness::internal {

FdStreamBuffer::FdStreamBuffer(int fd) : fd_(fd) { setp(storage_.data(), storage_.data() + storage_.size()); }

FdStreamBuffer::~FdStreamBuffer() { drain(); }

FdStreamBuffer::int_type FdStreamBuffer::overflow(int_type ch) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int FdStreamBuffer::sync() { return drain() ? 0 : -1; }

bool FdStreamBuffer::drain() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Waits with poll() before each write, so that a non-blocking descriptor
  // (Node.js leaves its pipes so) whose reader pauses is waited for, not
  // taken for a write error at the first EAGAIN. No bound, as with a
  // blocking descriptor: the reader decides when the report goes on, and a
  // reader that never reads holds the run up either way.
  if (!error_ && !pending.empty() && !os::write_all_by(fd_, pending, os::Deadline::max())) {
    error_ = std::error_code(errno, std::system_category());
  }
  setp(storage_.data(), storage_.data() + storage_.size());
  return !error_;
}

OutputSink::OutputSink(int fd) : buffer_(fd), stream_(&buffer_) {}

void OutputSink::write_text(std::string_view text) {
  emit([&] { stream_.write(text.data(), static_cast<std::streamsize>(text.size())); });
}

}  // namespace harness::internal
