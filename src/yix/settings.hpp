#pragma once
// What the environment tells `hook-check`: the version it runs as, where the
// plugin keeps its state, and whether the echo-commune guard is up; and the
// package version stamped into this build.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace yix {

// The project version the build was configured with, e.g. "0.1.0".
[[nodiscard]] std::string_view build_version() noexcept;

struct HookSettings {
  // The version the primer announces and the sentinel records.
  std::string running_version;
  // The plugin home; absent when the environment names none.
  std::optional<std::filesystem::path> plugin_home;
  // True inside an echo-commune relay, where the hook must stay quiet.
  bool echo_commune = false;
  // True when standard output was closed when yix started: a primer written
  // there would reach nobody. Set by main, not read from the environment.
  bool output_closed = false;
};

// Looks a variable up; nothing when it is unset. os::environment_variable
// in production.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// Reads the settings:
// - running_version: QOR_OVERRIDE_PKG_VERSION when set and non-empty, else
//   the build version;
// - plugin_home: QOR_HOME when non-empty, else $HOME/.qor when HOME is
//   non-empty, else absent;
// - echo_commune: YIX_ECHO_COMMUNE set to anything but "" or "0".
[[nodiscard]] HookSettings read_settings(const EnvLookup& getenv);

}  // namespace yix
