/*
 * Hands out the version string that the build defines as YIX_VERSION.
 */
#include "yix/version.hpp"

#ifndef YIX_VERSION
#error "YIX_VERSION must be defined by the build"
#endif

namespace yix {

std::string_view build_version() noexcept { return YIX_VERSION; }

}  // namespace yix
