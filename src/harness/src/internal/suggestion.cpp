// The nearest option to a mistyped one, from the table of options.
#include "internal/suggestion.hpp"

#include <algorithm>
#include <vector>

#include "internal/option_table.hpp"

namespace harness::internal {

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string_view> nearest_option(std::string_view typed) {
  if (!typed.starts_with("--") || typed.size() < 3) return std::nullopt;
  const std::string_view name = typed.substr(2);
  const std::span<const OptionSpec> options = option_table();
  // The beginning of a name counts for more than a near miss: "--exclude"
  // means --exclude-should-panic, thirteen edits away, where edits alone
  // would give up.
  const bool some_start_so = std::any_of(options.begin(), options.end(), [&](const OptionSpec& option) {
    return !option.long_name.empty() && option.long_name.starts_with(name);
  });
  const OptionSpec* nearest = nullptr;
  std::size_t nearest_distance = some_start_so ? name.size() + 100 : 3;  // beyond 2 edits it is no typo
  bool tie = false;
  for (const OptionSpec& option : options) {
    if (option.long_name.empty() || (some_start_so && !option.long_name.starts_with(name))) continue;
    const std::size_t distance = edit_distance(name, option.long_name);
    if (distance < nearest_distance) {
      nearest = &option;
      nearest_distance = distance;
      tie = false;
    } else if (distance == nearest_distance) {
      tie = true;
    }
  }
  // Two names as near ("--test-t": --test-threads, --test-timeout): any
  // guess would be a coin toss.
  if (nearest == nullptr || tie) return std::nullopt;
  return nearest->long_name;
}

}  // namespace harness::internal
