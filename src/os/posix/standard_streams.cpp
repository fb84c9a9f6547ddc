/*
 * Checks at compile time that the project's descriptor constants match the POSIX ones, and asks
 * isatty about terminals.
 */
#include "os/standard_streams.hpp"

#include <unistd.h>

namespace os {

static_assert(STANDARD_INPUT == STDIN_FILENO && STANDARD_OUTPUT == STDOUT_FILENO && STANDARD_ERROR == STDERR_FILENO);

bool is_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

}  // namespace os
