/*
 * Converts between UTF-8 and UTF-16 in two passes: a call without an output buffer measures, then
 * a second fills a string of that length.
 */
#include "os/windows/wide_text.hpp"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace os {

std::wstring to_wide(std::string_view utf8) {
  // Win32 rejects a zero length as an error, so empty text returns early.
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) throw std::length_error("to_wide: text longer than Win32 converts");
  const int size = static_cast<int>(utf8.size());
  // With an explicit size, no terminator is counted and embedded nulls are converted too.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  if (wide.size() > INT_MAX) throw std::length_error("to_utf8: text longer than Win32 converts");
  const int size = static_cast<int>(wide.size());
  // CP_UTF8 requires the last two arguments to be null.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string utf8_path(const std::filesystem::path& path) { return to_utf8(path.native()); }

}  // namespace os
