#pragma once
// The debug form in which failure messages show values that are not plain
// text: texts quoted and escaped, optional texts as None or Some("..."),
// platform errors with their description and code.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace harness {

// "text" with `"` and `\` escaped, \t \r \n \0 for those, and \u{XX} for every
// other control character.
std::string debug_form(std::string_view text);
inline std::string debug_form(const std::string& text) { return debug_form(std::string_view(text)); }
inline std::string debug_form(const char* text) { return debug_form(std::string_view(text)); }
// None, or Some("text").
std::string debug_form(const std::optional<std::string>& text);
// what() then " (os error N)".
std::string debug_form(const std::system_error& error);

}  // namespace harness
