#pragma once
// A path as the fixture's text (messages, environment values, command
// lines) and back. The text is UTF-8 on Windows, whose paths are UTF-16 and
// whose narrow path conversions go through the ANSI code page; on POSIX it is
// the path's bytes, whatever they are.

#include <filesystem>
#include <string>
#include <string_view>

namespace fixture {

[[nodiscard]] std::string path_text(const std::filesystem::path& path);

[[nodiscard]] std::filesystem::path text_path(std::string_view text);

}  // namespace fixture
