#pragma once
// A signal's name as people read it, for messages and reports: the one
// namer of the harness, the process runner and the tests.

#include <string>

namespace os {

// "SIGTERM", or "signal 64" for a signal without a name (the real-time
// signals, numbers no signal has).
[[nodiscard]] std::string signal_name(int signal);

// Whether signal_name() gives `signal` a name rather than its number.
[[nodiscard]] bool has_signal_name(int signal) noexcept;

}  // namespace os
