#pragma once
// The running program's own file, and how the system names program files.

#include <filesystem>
#include <string_view>

namespace os {

// What the system adds to a program's name to name its file: nothing on the
// POSIX systems, ".exe" on Windows.
#if defined(_WIN32)
inline constexpr std::string_view EXECUTABLE_SUFFIX = ".exe";
#else
inline constexpr std::string_view EXECUTABLE_SUFFIX = "";
#endif

// The running program's file, links resolved, as the system tells it: the
// link /proc/self/exe on Linux (and on any other system with nothing
// better), _NSGetExecutablePath on macOS, sysctl's KERN_PROC_PATHNAME on
// FreeBSD, NetBSD and DragonFly, GetModuleFileNameW on Windows. Throws std::system_error naming what could
// not be read and why, e.g. "cannot read /proc/self/exe: No such file or
// directory" where no /proc is mounted.
[[nodiscard]] std::filesystem::path running_program_path();

// The file that a link such as /proc/self/exe leads to, as the link gives
// it. Throws std::system_error reading "cannot read <link>: <cause>". On
// Windows, whose C++ library (mingw's libstdc++) reads no links, it always
// throws, with "Function not implemented".
[[nodiscard]] std::filesystem::path program_path_from_link(const std::filesystem::path& link);

}  // namespace os
