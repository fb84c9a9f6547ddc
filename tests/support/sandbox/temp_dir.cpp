#include "support/sandbox/temp_dir.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace fixture {
namespace {

constexpr const char* NAME_TEMPLATE = "qor-primer-XXXXXX";

// Gives the owner full rights on every real directory under `directory`, so
// that the removal can enter and empty it.
void unlock_directories(const std::filesystem::path& directory) noexcept {
  ::chmod(directory.c_str(), S_IRWXU);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->symlink_status(error).type() == std::filesystem::file_type::directory) {
      unlock_directories(entry->path());
    }
  }
}

}  // namespace

TempDir::TempDir() {
  std::error_code error;
  const auto base = std::filesystem::temp_directory_path(error);
  if (error) throw std::system_error(error, "cannot find the temporary directory");
  // mkdtemp tries new names itself until one is free, and creates the
  // directory with mode 0700.
  std::string name = (base / NAME_TEMPLATE).string();
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
  }
  path_ = std::move(name);
}

TempDir::~TempDir() {
  if (!path_.empty()) remove_tree(path_);
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

void remove_tree(const std::filesystem::path& root) noexcept {
  std::error_code error;
  std::filesystem::remove_all(root, error);
  if (!error) return;
  unlock_directories(root);
  std::filesystem::remove_all(root, error);
}

}  // namespace fixture
