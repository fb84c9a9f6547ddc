#pragma once
// Where the gallery finds its hooks.

#include <filesystem>
#include <string_view>

namespace gallery {

// hooks/NAME.sh of the gallery's sources.
[[nodiscard]] inline std::filesystem::path hook_path(std::string_view name) {
  return std::filesystem::path(QOR_GALLERY_HOOKS_DIR) / (std::string(name) + ".sh");
}

}  // namespace gallery
