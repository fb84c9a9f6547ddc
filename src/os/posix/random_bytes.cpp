/*
 * Fills a caller's buffer with bytes read from the system's random device. The device is opened
 * and its type checked on the open descriptor before the first read, and each failure is thrown as
 * a std::system_error that names the step. An empty buffer still goes through the open and the
 * checks.
 */
#include "os/random_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace os {
namespace {

constexpr const char* RANDOM_DEVICE = "/dev/urandom";

}  // namespace

void fill_random(std::span<unsigned char> bytes) {
  const UniqueFd device(retry_on_eintr([] { return ::open(RANDOM_DEVICE, O_RDONLY | O_CLOEXEC); }));
  if (!device.valid()) throw os_error(errno, std::string("open ") + RANDOM_DEVICE);
  // A regular file planted in its place (a chroot, a container) would give
  // the same bytes each time.
  struct stat info {};
  if (::fstat(device.get(), &info) != 0) throw os_error(errno, std::string("fstat ") + RANDOM_DEVICE);
  if (!S_ISCHR(info.st_mode)) throw os_error(ENODEV, std::string(RANDOM_DEVICE) + " is not a character device");
  while (!bytes.empty()) {
    const ssize_t got = retry_on_eintr([&] { return ::read(device.get(), bytes.data(), bytes.size()); });
    if (got < 0) throw os_error(errno, std::string("read ") + RANDOM_DEVICE);
    // End of file sets no errno and would leave the span as it is, so without this throw the loop
    // would spin for ever.
    if (got == 0) throw os_error(EIO, std::string("read ") + RANDOM_DEVICE + ": end of file");
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
}

}  // namespace os
