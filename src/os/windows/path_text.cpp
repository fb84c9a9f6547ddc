/*
 * Converts between UTF-8 text and native UTF-16 paths through to_wide and to_utf8.
 */
#include "os/path_text.hpp"

#include "os/windows/wide_text.hpp"

namespace os {

std::filesystem::path path_from_utf8(std::string_view text) { return to_wide(text); }

std::string utf8_of(const std::filesystem::path& path) { return to_utf8(path.native()); }

}  // namespace os
