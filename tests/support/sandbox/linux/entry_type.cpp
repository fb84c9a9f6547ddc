/*
 * Answers from d_type alone, without a stat; a symbolic link (DT_LNK) yields false.
 */
#include "support/sandbox/posix/entry_type.hpp"

namespace fixture {

std::optional<bool> is_directory_by_type(const dirent& entry) noexcept {
  if (entry.d_type == DT_UNKNOWN) return std::nullopt;
  return entry.d_type == DT_DIR;
}

}  // namespace fixture
