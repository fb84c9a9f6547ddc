#pragma once
// The process's standard streams, by the descriptors every system gives
// them, and whether one is a terminal.

namespace os {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// Whether `fd` is open on a terminal.
[[nodiscard]] bool is_terminal(int fd) noexcept;

}  // namespace os
