#pragma once
// A pipe whose two ends are owned, and close-on-exec as soon as a child could
// be started.

#include <string_view>

#include "os/unique_fd.hpp"

namespace os {

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Both ends are close-on-exec before any child started under a shared hold
// of spawn_lock() can inherit them: on Linux from their birth (pipe2), else
// set while the lock is held exclusively. Throws std::system_error naming
// the call and `purpose` ("the interrupt descriptor").
[[nodiscard]] Pipe make_pipe(std::string_view purpose);

}  // namespace os
