#pragma once
// Win32 speaks UTF-16; this project speaks UTF-8. The conversions between
// them at the calls' edge.

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// `utf8` as UTF-16. Bytes that are not UTF-8 become U+FFFD each, so a
// hostile name is shown, never cut short.
[[nodiscard]] std::wstring to_wide(std::string_view utf8);

// `wide` as UTF-8. A lone surrogate becomes U+FFFD.
[[nodiscard]] std::string to_utf8(std::wstring_view wide);

// A path as UTF-8, for messages: path::string() would convert it to the
// ANSI code page, which may not hold every character of the name.
[[nodiscard]] std::string utf8_path(const std::filesystem::path& path);

}  // namespace os
