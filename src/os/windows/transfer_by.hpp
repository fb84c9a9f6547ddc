#pragma once
// One blocking ReadFile or WriteFile bounded in time, for handles that
// cannot be waited on for readiness (an anonymous pipe, a console): the call
// runs on a thread of its own while the caller waits for it until the
// deadline. Not for use outside the os layer.

#include <windows.h>

#include <string>
#include <string_view>

#include "os/timed_write.hpp"

namespace os {

struct Transfer {
  enum class End {
    done,       // the call returned: `bytes` (read) or `count` (written)
    failed,     // the call failed with `error`
    timed_out,  // the deadline passed first; the call was cancelled
  };
  End end = End::done;
  DWORD error = ERROR_SUCCESS;
  DWORD count = 0;
  std::string bytes;
};

// Reads at most `size` bytes from `handle`. At the deadline the call is
// cancelled (CancelSynchronousIo); where that fails, the thread is left to
// finish on its own, with its own copy of what it needs, and what it reads
// then is lost.
[[nodiscard]] Transfer read_by(HANDLE handle, DWORD size, Deadline deadline);

// Writes `bytes` to `handle` in one call, which may write part of them. At
// the deadline the call is cancelled; where that fails, the thread is left
// to finish on its own, and the bytes may still arrive.
[[nodiscard]] Transfer write_by(HANDLE handle, std::string_view bytes, Deadline deadline);

}  // namespace os
