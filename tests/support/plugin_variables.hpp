#pragma once
// The plugin's variables as the fixture sets them, named once for the two
// places that set them: the test process's guard (sandbox/env_guard) and
// each hook run's environment (hook/child_environment). Written out here
// rather than taken from yix's own names, so that a renamed variable in yix
// shows as a failing test.

#include <array>
#include <string_view>

namespace fixture {

inline constexpr std::string_view PLUGIN_HOME_VARIABLE = "QOR_HOME";
inline constexpr std::string_view PLUGIN_ROOT_VARIABLE = "CLAUDE_PLUGIN_ROOT";
inline constexpr std::string_view VERSION_OVERRIDE_VARIABLE = "QOR_OVERRIDE_PKG_VERSION";

// The three that point the plugin at a test's home and version, in the order
// in which both places set them.
inline constexpr std::array<std::string_view, 3> PLUGIN_VARIABLES = {PLUGIN_HOME_VARIABLE, PLUGIN_ROOT_VARIABLE,
                                                                     VERSION_OVERRIDE_VARIABLE};

}  // namespace fixture
