#include "test_only/event_fd.hpp"

#include <unistd.h>

#include <array>
#include <utility>

#include "os/system_call.hpp"
#include "support/process/pipe.hpp"

namespace unit_test {

EventFd::EventFd() {
  fixture::process::Pipe pipe = fixture::process::make_pipe();
  fixture::process::set_non_blocking(pipe.read_end);
  fixture::process::set_non_blocking(pipe.write_end);
  fd_ = std::move(pipe.read_end);
  signal_end_ = std::move(pipe.write_end);
}

void EventFd::signal(std::uint64_t count) noexcept {
  const std::array<char, 256> bytes{};
  while (count > 0) {
    // Below bytes.size(), so it fits a size_t.
    const std::size_t now = count < bytes.size() ? count : bytes.size();
    const ssize_t written = os::retry_on_eintr([&] { return ::write(signal_end_.get(), bytes.data(), now); });
    // EAGAIN: the pipe is full, and stays readable.
    if (written <= 0) return;
    count -= static_cast<std::uint64_t>(written);
  }
}

std::uint64_t EventFd::take() noexcept {
  std::array<char, 4096> bytes;
  std::uint64_t count = 0;
  for (;;) {
    const ssize_t got = os::retry_on_eintr([&] { return ::read(fd_.get(), bytes.data(), bytes.size()); });
    // EAGAIN once the pipe is empty.
    if (got <= 0) return count;
    count += static_cast<std::uint64_t>(got);
  }
}

}  // namespace unit_test
