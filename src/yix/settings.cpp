#include "yix/settings.hpp"

#include "os/path_text.hpp"
#include "yix/names.hpp"

#ifndef QOR_YIX_VERSION
#error "QOR_YIX_VERSION must be defined by the build"
#endif

namespace yix {
namespace {

std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view build_version() noexcept { return QOR_YIX_VERSION; }

HookSettings read_settings(const EnvLookup& getenv) {
  HookSettings settings;
  settings.running_version = non_empty(getenv(VERSION_OVERRIDE_VARIABLE)).value_or(std::string(build_version()));

  if (const auto home = non_empty(getenv(PLUGIN_HOME_VARIABLE))) {
    settings.plugin_home = os::path_from_utf8(*home);
  } else if (const auto user_home = non_empty(getenv(USER_HOME_VARIABLE))) {
    settings.plugin_home = os::path_from_utf8(*user_home) / ".qor";
  }

  // The relay that sets the guard uses "1"; any other non-empty value except
  // an explicit "0" is also taken as up, because a primer wrongly echoed into
  // another agent's conversation costs more than a primer shown later.
  const auto guard = non_empty(getenv(ECHO_COMMUNE_VARIABLE));
  settings.echo_commune = guard && *guard != "0";
  return settings;
}

}  // namespace yix
