#pragma once
// A scratch directory for a unit test's files: new and empty under the
// temporary directory (which honours TMPDIR), removed with everything in it
// when the owner lets it go.

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "os/file.hpp"

namespace unit_test {

class [[nodiscard]] ScratchDir {
 public:
  // Throws std::system_error naming the call that failed and the path.
  ScratchDir() : path_(os::create_private_directory(std::filesystem::temp_directory_path(), "unit_test.")) {}
  // A directory that cannot be removed fails the running test, naming it.
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error) ADD_FAILURE() << "could not remove " << path_ << ": " << error.message() << "; remove it by hand";
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace unit_test
