#pragma once
// What child_double does to outpace a reader of its standard output: Linux
// hands pipe pages over without copying them (vmsplice) and lets a pipe be
// made larger (F_SETPIPE_SZ) (linux/); elsewhere a write is a write and a
// pipe's size is the system's (posix/).

#include <string_view>

namespace unit_test {

// Writes `chunk` into the pipe on `fd`, handing the pages over where the
// system can, and writing them otherwise (or when `fd` is no pipe). False
// with errno set when the write fails.
[[nodiscard]] bool write_handing_pages_over(int fd, std::string_view chunk) noexcept;

// Asks for `bytes` of room in the pipe on `fd`, when it is one. False where
// the system has no way to ask.
[[nodiscard]] bool ask_for_pipe_room(int fd, int bytes) noexcept;

}  // namespace unit_test
