/*
 * Makes both ends close-on-exec within the one pipe2() call, so no spawn lock has to be held here.
 */
#include "os/pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "os/system_call.hpp"

namespace os {

Pipe make_pipe(std::string_view purpose) {
  int fds[2] = {-1, -1};
  check_errno(::pipe2(fds, O_CLOEXEC), "pipe2 for " + std::string(purpose));
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace os
