#include "os/signal_table.hpp"

#include <array>
#include <csignal>
#include <string_view>

namespace os::internal {
namespace {

// The signals of the C runtime of Windows: C's own six, and SIGBREAK
// (Ctrl+Break).
constexpr std::array NAMED_SIGNALS = {
    NamedSignal{SIGINT, "SIGINT"},   NamedSignal{SIGILL, "SIGILL"},   NamedSignal{SIGFPE, "SIGFPE"},
    NamedSignal{SIGSEGV, "SIGSEGV"}, NamedSignal{SIGTERM, "SIGTERM"}, NamedSignal{SIGBREAK, "SIGBREAK"},
    NamedSignal{SIGABRT, "SIGABRT"},
};

}  // namespace

std::span<const NamedSignal> named_signals() noexcept { return NAMED_SIGNALS; }

}  // namespace os::internal
