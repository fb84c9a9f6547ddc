#pragma once
// Small file helpers for the yix tests: plant exact bytes, read them back,
// list a directory.

#include <filesystem>
#include <set>
#include <string>

#include "os/path_text.hpp"
#include "test_only/file_bytes.hpp"

namespace yix_test {

using unit_test::read_bytes;
using unit_test::write_bytes;

// The names in `directory`.
[[nodiscard]] inline std::set<std::string> entry_names(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(os::utf8_of(entry.path().filename()));
  return names;
}

}  // namespace yix_test
