#include "os/environment.hpp"

// POSIX has the program declare it; only some C libraries' <unistd.h> do
// (glibc's with _GNU_SOURCE, not macOS's).
extern "C" char** environ;  // NOLINT(readability-redundant-declaration)

namespace os {

char** environment_entries() noexcept { return environ; }

}  // namespace os
