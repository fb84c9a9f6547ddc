/*
 * Turns a signal number into text by searching the platform's table from the front, so the first
 * entry with that number gives the name; a number not found is spelled out.
 */
#include "os/signal_name.hpp"

#include "os/signal_table.hpp"

namespace os {
namespace {

const internal::NamedSignal* find_named(int signal) noexcept {
  for (const internal::NamedSignal& named : internal::named_signals()) {
    if (named.number == signal) return &named;
  }
  return nullptr;
}

}  // namespace

std::string signal_name(int signal) {
  if (const internal::NamedSignal* named = find_named(signal)) return std::string(named->name);
  return "signal " + std::to_string(signal);
}

bool has_signal_name(int signal) noexcept { return find_named(signal) != nullptr; }

}  // namespace os
