#include "support/sandbox/env_guard.hpp"

#include <system_error>

#include "harness/assertions.hpp"
#include "os/environment.hpp"
#include "support/path_text.hpp"
#include "support/plugin_variables.hpp"
#include "text/utf8.hpp"

namespace fixture {
namespace {

std::optional<std::string> read_text_variable(std::string_view name) {
  std::optional<std::string> value = os::environment_variable(name);
  if (value && !text::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// Sets `name` to `value`, or removes it when `value` is absent.
void assign_variable(std::string_view name, const std::optional<std::string>& value) {
  if (value) {
    os::set_environment_variable(name, *value);
  } else {
    os::unset_environment_variable(name);
  }
}

}  // namespace

EnvGuard::EnvGuard(const std::filesystem::path& plugin_home, const std::filesystem::path& plugin_root,
                   std::optional<std::string_view> override_version) {
  for (std::size_t i = 0; i < PLUGIN_VARIABLES.size(); ++i) saved_[i] = read_text_variable(PLUGIN_VARIABLES[i]);

  const std::array<std::optional<std::string>, 3> wanted = {
      path_text(plugin_home), path_text(plugin_root),
      override_version ? std::optional<std::string>(*override_version) : std::nullopt};
  try {
    for (std::size_t i = 0; i < PLUGIN_VARIABLES.size(); ++i)
      QOR_REQUIRE_OK(assign_variable(PLUGIN_VARIABLES[i], wanted[i]));
  } catch (...) {
    // The destructor does not run for a guard that was never constructed.
    restore();
    throw;
  }
}

EnvGuard::~EnvGuard() { restore(); }

void EnvGuard::restore() noexcept {
  for (std::size_t i = 0; i < PLUGIN_VARIABLES.size(); ++i) {
    try {
      assign_variable(PLUGIN_VARIABLES[i], saved_[i]);
    } catch (const std::system_error&) {
      // Nothing sensible is left to do while releasing.
    }
  }
}

}  // namespace fixture
