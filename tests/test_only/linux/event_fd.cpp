/*
 * Keeps the count in the kernel: signalling adds an eight-byte integer to one eventfd, and taking
 * reads that integer back.
 */
#include "test_only/event_fd.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include "os/system_call.hpp"

namespace unit_test {

EventFd::EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { os::check_errno(fd_.get(), "eventfd"); }

void EventFd::signal(std::uint64_t count) noexcept {
  (void)os::retry_on_eintr([&] { return ::write(fd_.get(), &count, sizeof count); });
}

std::uint64_t EventFd::take() noexcept {
  // Without EFD_SEMAPHORE one read takes the whole sum: signals of 2 and 3 come back as 5.
  std::uint64_t count = 0;
  // EAGAIN when the counter is 0: nothing to take.
  if (os::retry_on_eintr([&] { return ::read(fd_.get(), &count, sizeof count); }) != sizeof count) return 0;
  return count;
}

}  // namespace unit_test
