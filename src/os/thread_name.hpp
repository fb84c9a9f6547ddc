#pragma once
// Thread names, as debuggers, `top -H` and crash reports show them. Where
// the system offers no way to name a thread in this build (a strict POSIX
// build on Linux, the BSDs), threads go unnamed and nothing fails.

#include <optional>
#include <string>
#include <string_view>

namespace os {

// Whether name_current_thread() names threads here.
[[nodiscard]] bool can_name_threads() noexcept;

// Names the calling thread with the first bytes of `name` that the system
// keeps (15 on Linux, 63 on macOS, which refuse a longer name whole;
// Windows keeps any name whole): a
// caller that must not cut a character in two cuts the name itself. A
// failure only costs the name, so it is ignored.
void name_current_thread(std::string_view name) noexcept;

// The calling thread's name; nothing where threads cannot be named.
[[nodiscard]] std::optional<std::string> current_thread_name();

}  // namespace os
