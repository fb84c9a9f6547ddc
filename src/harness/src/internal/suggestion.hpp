#pragma once
// The "did you mean" hint of a mistyped option: the long option nearest to
// what was typed, by its beginning or by a few edits.

#include <cstddef>
#include <optional>
#include <string_view>

namespace harness::internal {

// The number of single-character insertions, deletions and substitutions
// that turn `a` into `b` (Levenshtein's distance).
[[nodiscard]] std::size_t edit_distance(std::string_view a, std::string_view b);

// The long option nearest to `typed` (given with its dashes, "--formt"), for
// a "did you mean" hint: among the names that begin with `typed`, if any,
// else among those within two edits of it, the one fewest edits away.
// Nothing when none is close or two are equally near.
[[nodiscard]] std::optional<std::string_view> nearest_option(std::string_view typed);

}  // namespace harness::internal
