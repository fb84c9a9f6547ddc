#pragma once
// The names by which yix is driven: its subcommands and the environment
// variables it reads. The help text, the settings and the warnings all take
// them from here, so that a rename cannot leave one of them behind.

#include <string_view>

#include "os/environment.hpp"

namespace yix {

inline constexpr std::string_view HOOK_CHECK_COMMAND = "hook-check";
inline constexpr std::string_view HELP_COMMAND = "help";

// Null-terminated, for getenv.
inline constexpr const char* PLUGIN_HOME_VARIABLE = "QOR_HOME";
// The user's home as the system names it (HOME, or USERPROFILE on Windows).
inline constexpr const char* USER_HOME_VARIABLE = os::USER_HOME_VARIABLE;
inline constexpr const char* VERSION_OVERRIDE_VARIABLE = "QOR_OVERRIDE_PKG_VERSION";
inline constexpr const char* ECHO_COMMUNE_VARIABLE = "YIX_ECHO_COMMUNE";

}  // namespace yix
