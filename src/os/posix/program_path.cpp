#include "os/program_path.hpp"

// POSIX has no call for the running program's file: each system has its own,
// and the others, Linux among them, its /proc link.
#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <cstdint>
#elif defined(__FreeBSD__) || defined(__NetBSD__) || defined(__DragonFly__)
#include <sys/sysctl.h>
#include <sys/types.h>

#include <array>
#endif

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "os/system_call.hpp"

namespace os {

#if defined(__APPLE__)

std::filesystem::path running_program_path() {
  // The first call gives the size the path needs.
  std::uint32_t size = 0;
  (void)::_NSGetExecutablePath(nullptr, &size);
  std::string started_as(size, '\0');
  if (::_NSGetExecutablePath(started_as.data(), &size) != 0) {
    throw os_error(ENAMETOOLONG, "cannot read the running program's path (_NSGetExecutablePath)");
  }
  started_as.resize(std::strlen(started_as.c_str()));
  // The path the program was started by, which may pass through links and
  // "..": the file's own, as Linux gives it.
  std::error_code error;
  std::filesystem::path program = std::filesystem::canonical(started_as, error);
  if (error) throw os_error(error.value(), "cannot resolve the running program's path " + started_as);
  return program;
}

#elif defined(__FreeBSD__) || defined(__NetBSD__) || defined(__DragonFly__)

std::filesystem::path running_program_path() {
#if defined(__NetBSD__)
  const std::array<int, 4> name = {CTL_KERN, KERN_PROC_ARGS, -1, KERN_PROC_PATHNAME};
#else
  const std::array<int, 4> name = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
#endif
  // The first call gives the size the path needs.
  std::size_t size = 0;
  check_errno(::sysctl(name.data(), name.size(), nullptr, &size, nullptr, 0),
              "cannot read the running program's path (sysctl KERN_PROC_PATHNAME)");
  std::string program(size, '\0');
  check_errno(::sysctl(name.data(), name.size(), program.data(), &size, nullptr, 0),
              "cannot read the running program's path (sysctl KERN_PROC_PATHNAME)");
  program.resize(std::strlen(program.c_str()));
  return program;
}

#else

std::filesystem::path running_program_path() { return program_path_from_link("/proc/self/exe"); }

#endif

}  // namespace os
