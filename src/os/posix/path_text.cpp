/*
 * Copies the bytes unchanged each way, as a POSIX path's native form is std::string.
 */
#include "os/path_text.hpp"

namespace os {

std::filesystem::path path_from_utf8(std::string_view text) { return std::string(text); }

std::string utf8_of(const std::filesystem::path& path) { return path.native(); }

}  // namespace os
