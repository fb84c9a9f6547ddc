#pragma once
// The signals a platform names, for os::signal_name(): each backend lists
// its own (posix/signal_table.cpp, windows/signal_table.cpp).

#include <span>
#include <string_view>

namespace os::internal {

struct NamedSignal {
  int number;
  std::string_view name;
};

[[nodiscard]] std::span<const NamedSignal> named_signals() noexcept;

}  // namespace os::internal
