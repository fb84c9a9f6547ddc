#pragma once
// A new, empty, uniquely named directory under the system's temporary
// directory (which honours TMPDIR), removed with everything in it when the
// owner lets it go.

#include <filesystem>

namespace fixture {

class [[nodiscard]] TempDir {
 public:
  // Throws std::system_error when the directory cannot be created.
  TempDir();
  // Removes the tree, also when it holds directories without permissions;
  // links are removed, never followed. Errors are ignored.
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
};

// Removes `root` and everything below it, restoring the owner's permissions on
// directories that a child locked up. Never throws.
void remove_tree(const std::filesystem::path& root) noexcept;

}  // namespace fixture
