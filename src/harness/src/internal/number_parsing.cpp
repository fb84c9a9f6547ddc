// The command line's numbers, read whole or not at all.
#include "internal/number_parsing.hpp"

namespace harness::internal {

std::optional<std::size_t> parse_whole_number(std::string_view text) { return parse_decimal<std::size_t>(text); }

std::optional<std::size_t> parse_positive_count(std::string_view text) {
  const auto value = parse_whole_number(text);
  if (!value || *value == 0) return std::nullopt;
  return value;
}

}  // namespace harness::internal
