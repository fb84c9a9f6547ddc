#pragma once
// What os::DirectoryLock holds on POSIX: the locked directory, open for
// reading, for *at() calls inside it. Not for use outside the os layer.

#include "os/directory_lock.hpp"
#include "os/unique_fd.hpp"

namespace os {

struct DirectoryLock::Hold {
  UniqueFd directory;
};

}  // namespace os
