#pragma once
// The debug form in which failure messages show values that are not plain
// text: texts quoted and escaped, optional texts as None or Some("..."),
// platform errors with their description and code.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

namespace harness {

// "text" with `"` and `\` escaped, \t \r \n \0 for those, and \u{XX} for every
// other control character.
std::string debug_form(std::string_view text);
inline std::string debug_form(const std::string& text) { return debug_form(std::string_view(text)); }
inline std::string debug_form(const char* text) { return debug_form(std::string_view(text)); }
// None, or Some("text").
std::string debug_form(const std::optional<std::string>& text);
// Numbers and booleans as written in source: 42, -1.5, true. Characters are
// left out, since they would print as text without quotes.
// Kept by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, signed char> &&
           !std::is_same_v<T, unsigned char>)
std::string debug_form(T value) {
  return fmt::to_string(value);
}
// clang-format on
// what() then " (os error N)".
std::string debug_form(const std::system_error& error);

}  // namespace harness
