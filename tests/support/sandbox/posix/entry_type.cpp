/*
 * Leaves every type open, so the tree removal asks fstatat() instead.
 */
#include "support/sandbox/posix/entry_type.hpp"

namespace fixture {

std::optional<bool> is_directory_by_type(const dirent&) noexcept { return std::nullopt; }

}  // namespace fixture
