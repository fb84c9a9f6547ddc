/*
 * Renders strings, optional strings and system errors as text, with strings escaped and quoted.
 */
#include "harness/debug_form.hpp"

#include <fmt/format.h>

#include "text/escape.hpp"

namespace harness {

std::string debug_form(std::string_view text) { return '"' + text::escape(text, text::DEBUG) + '"'; }

std::string debug_form(const std::optional<std::string>& text) {
  // The explicit view selects the plain text overload; a std::string would convert to the optional
  // as well.
  return text ? fmt::format("Some({})", debug_form(std::string_view(*text))) : std::string("None");
}

std::string debug_form(const std::system_error& error) {
  return fmt::format("{} (os error {})", error.what(), error.code().value());
}

}  // namespace harness
