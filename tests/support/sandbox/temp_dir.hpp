#pragma once
// A new, empty, uniquely named directory under the test engine's directory
// (TEST_TMPDIR, which Bazel removes after the test), else under the system's
// temporary directory (which honours TMPDIR), removed with everything in it
// when the owner lets it go. A directory that cannot be removed is never left in
// silence: the running test reports a warning naming it.

#include <filesystem>
#include <string>
#include <string_view>

#include "harness/warnings.hpp"

namespace fixture {

class [[nodiscard]] TempDir {
 public:
  // Throws std::system_error when the directory cannot be created.
  TempDir();
  // Removes the tree (remove_tree). When that fails, the running test
  // reports "could not remove temporary home PATH: REASON; remove it by
  // hand" as a warning (harness::report_warning); its verdict stands.
  ~TempDir();
  // The directory changes owner; the moved-from handle owns nothing.
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&&) = delete;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty in a moved-from handle.
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
  // Names the directory should the test be given up before it is removed
  // (past its deadline's grace): the process then ends without removing it.
  // Withdrawn when the directory is gone by then (the test removed it).
  harness::WarningIfAbandoned left_if_abandoned_;
};

// The warning for a temporary home that is left behind.
[[nodiscard]] std::string left_behind_warning(const std::filesystem::path& home, std::string_view reason);

}  // namespace fixture
