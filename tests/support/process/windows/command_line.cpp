#include "support/process/windows/command_line.hpp"

#include "os/windows/wide_text.hpp"

namespace fixture::process::windows {

std::wstring quoted_argument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Each backslash before a quote is escaped, and so is the quote.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      // Backslashes before anything else are taken literally.
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote, each backslash is escaped.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring command_line(std::string_view program, const std::vector<std::string>& arguments) {
  std::wstring line = L"\"" + os::to_wide(program) + L"\"";
  for (const std::string& argument : arguments) {
    line += L' ';
    line += quoted_argument(os::to_wide(argument));
  }
  return line;
}

}  // namespace fixture::process::windows
