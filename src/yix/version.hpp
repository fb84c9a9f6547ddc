#pragma once
// The package version stamped into this build.

#include <string_view>

namespace yix {

// The project version the build was configured with, e.g. "0.1.0".
[[nodiscard]] std::string_view build_version() noexcept;

}  // namespace yix
