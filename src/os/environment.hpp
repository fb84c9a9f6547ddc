#pragma once
// The process's environment: looked up, changed and listed in one place, so
// that a platform whose C runtime keeps a copy of its own changes both.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The variable that names the user's home directory: HOME on the POSIX
// systems; USERPROFILE on Windows, where HOME is set only by the shells that
// bring their own (MSYS2's, Git Bash).
#if defined(_WIN32)
inline constexpr const char* USER_HOME_VARIABLE = "USERPROFILE";
#else
inline constexpr const char* USER_HOME_VARIABLE = "HOME";
#endif

// The value of `name`, or nothing when it is not set.
[[nodiscard]] std::optional<std::string> environment_variable(std::string_view name);

// Sets `name` to `value`, replacing what it held. Throws std::system_error
// naming the call and the variable (a name holding '=' is refused). On
// Windows both the process's environment and the C runtime's copy change;
// the C runtime takes an empty value as a removal, so there a variable set
// to "" reads as unset through getenv and as "" here.
void set_environment_variable(std::string_view name, std::string_view value);

// Removes `name`; nothing to do when it is not set. Throws std::system_error
// naming the call and the variable.
void unset_environment_variable(std::string_view name);

// Every entry of the environment as "NAME=value", in the order the process
// holds them.
[[nodiscard]] std::vector<std::string> environment_entries();

}  // namespace os
