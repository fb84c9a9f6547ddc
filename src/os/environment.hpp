#pragma once
// The process's environment as the C library keeps it, for what must see
// every entry (getenv() finds one name at a time).

namespace os {

// The "NAME=value" entries, ending with a null pointer. Valid until the
// environment next changes (setenv, unsetenv, putenv), which no other thread
// may do while they are read.
[[nodiscard]] char** environment_entries() noexcept;

}  // namespace os
