#include "internal/output_sink.hpp"

#include <unistd.h>

#include <cerrno>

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
  const char* next = pbase();
  const char* const end = pptr();
  while (!error_ && next < end) {
    const ssize_t count = ::write(fd_, next, static_cast<std::size_t>(end - next));
    if (count >= 0) {
      next += count;
    } else if (errno != EINTR) {
      error_ = std::error_code(errno, std::system_category());
    }
  }
  setp(storage_.data(), storage_.data() + storage_.size());
  return !error_;
}

OutputSink::OutputSink(int fd) : buffer_(fd), stream_(&buffer_) {}

void OutputSink::write_text(std::string_view text) {
  emit([&] { stream_.write(text.data(), static_cast<std::streamsize>(text.size())); });
}

}  // namespace harness::internal
