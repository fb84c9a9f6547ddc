#pragma once
// Paths and the UTF-8 text above the os layer, each way. A POSIX path is
// its bytes, whatever they are; a Windows path is UTF-16, which
// path(std::string) and path::string() would convert through the ANSI code
// page, losing what it cannot hold.

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// The path that UTF-8 `text` names (on POSIX, the bytes as they are).
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view text);

// `path` as UTF-8 text, for messages and for what is written out (on POSIX,
// the bytes as they are).
[[nodiscard]] std::string utf8_of(const std::filesystem::path& path);

}  // namespace os
