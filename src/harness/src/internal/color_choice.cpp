/*
 * Settles colour in two steps: one function captures three environment variables as raw pointers,
 * and the other decides from those and its arguments alone, without touching the process.
 */
#include "internal/color_choice.hpp"

#include <cstdlib>
#include <string_view>

namespace harness::internal {
namespace {

bool non_empty(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

bool use_color(ColorChoice choice, const ColorEnvironment& environment, bool stdout_is_terminal) {
  switch (choice) {
    case ColorChoice::always: return true;
    case ColorChoice::never: return false;
    case ColorChoice::automatic: break;
  }
  if (non_empty(environment.no_color)) return false;
  // "0" does not turn colour off: it falls through to the TERM and terminal tests.
  if (non_empty(environment.clicolor_force) && std::string_view(environment.clicolor_force) != "0") return true;
  if (environment.term != nullptr && std::string_view(environment.term) == "dumb") return false;
  return stdout_is_terminal;
}

ColorEnvironment color_environment() {
  return {std::getenv("NO_COLOR"), std::getenv("CLICOLOR_FORCE"), std::getenv("TERM")};
}

}  // namespace harness::internal
