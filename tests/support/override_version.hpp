#pragma once

#include <string_view>

namespace fixture {

// The package version every test forces on the hook, and expects back in the
// sentinel and in the primer.
inline constexpr std::string_view OVERRIDE_VERSION = "9.9.9";

}  // namespace fixture
