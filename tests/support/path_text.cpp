#include "support/path_text.hpp"

namespace fixture {

// The char8_t forms are UTF-8 on Windows and the bytes as they are on POSIX
// (where libstdc++ takes the native encoding for UTF-8 and copies).
std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path text_path(std::string_view text) { return std::u8string(text.begin(), text.end()); }

}  // namespace fixture
