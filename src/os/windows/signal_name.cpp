/*
 * Turns signal numbers into display names by a linear search of one constant table, which both
 * public functions share.
 */
#include "os/signal_name.hpp"

#include <array>
#include <csignal>
#include <string_view>

namespace os {
namespace {

struct NamedSignal {
  int number;
  std::string_view name;
};

// The signals of the C runtime of Windows: C's own six, and SIGBREAK
// (Ctrl+Break).
constexpr std::array NAMED_SIGNALS = {
    NamedSignal{SIGINT, "SIGINT"},   NamedSignal{SIGILL, "SIGILL"},   NamedSignal{SIGFPE, "SIGFPE"},
    NamedSignal{SIGSEGV, "SIGSEGV"}, NamedSignal{SIGTERM, "SIGTERM"}, NamedSignal{SIGBREAK, "SIGBREAK"},
    NamedSignal{SIGABRT, "SIGABRT"},
};

// The pointer leads into the static table, so it never dangles; null means the number is not
// listed.
const NamedSignal* find_named(int signal) noexcept {
  for (const NamedSignal& named : NAMED_SIGNALS) {
    if (named.number == signal) return &named;
  }
  return nullptr;
}

}  // namespace

// SIGINT gives "SIGINT"; an unlisted 99 gives "signal 99".
std::string signal_name(int signal) {
  if (const NamedSignal* named = find_named(signal)) return std::string(named->name);
  return "signal " + std::to_string(signal);
}

bool has_signal_name(int signal) noexcept { return find_named(signal) != nullptr; }

}  // namespace os
