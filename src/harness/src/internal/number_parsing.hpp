#pragma once
// The numbers of the command line and of the variables that stand in for
// options: unsigned decimal digits and nothing else, so that "4x", "-1",
// "+1", " 4" and "" are refused rather than read in part.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace harness::internal {

// A number written in decimal digits only that fits `Number`, or nothing.
template <std::unsigned_integral Number>
[[nodiscard]] std::optional<Number> parse_decimal(std::string_view text) {
  Number value = 0;
  const char* const end = text.data() + text.size();
  // from_chars alone would stop early on "4x"; insisting on the whole text
  // keeps "4x" and "" out.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A number of 0 or more written in decimal digits only, or nothing.
[[nodiscard]] std::optional<std::size_t> parse_whole_number(std::string_view text);

// A count of at least 1 written in decimal digits only, or nothing.
[[nodiscard]] std::optional<std::size_t> parse_positive_count(std::string_view text);

}  // namespace harness::internal
