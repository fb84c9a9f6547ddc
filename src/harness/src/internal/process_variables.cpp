/*
 * Reads environment variables through a cache that value() fills on first use and lookup() shares.
 */
#include "internal/process_variables.hpp"

#include "os/environment.hpp"

namespace harness::internal {

const char* ProcessVariables::value(const char* name) {
  // An unset name is cached as well, as an empty optional. Map nodes do not move, so pointers
  // returned earlier survive later insertions.
  const auto [slot, inserted] = read_.try_emplace(name);
  if (inserted) slot->second = os::environment_variable(name);
  return slot->second ? slot->second->c_str() : nullptr;
}

EnvironmentLookup ProcessVariables::lookup() {
  return [this](const char* name) { return value(name); };
}

}  // namespace harness::internal
