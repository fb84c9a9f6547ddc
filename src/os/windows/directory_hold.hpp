#pragma once
// What os::DirectoryLock holds on Windows: the named mutex, owned by the
// thread that took it, and the name, which keeps the other threads of the
// process out too (a mutex lets its owner take it again). Not for use
// outside the os layer.

#include <string>

#include "os/directory_lock.hpp"
#include "os/windows/unique_handle.hpp"

namespace os {

struct DirectoryLock::Hold {
  std::wstring name;
  UniqueHandle mutex;
  bool owned = false;
};

}  // namespace os
