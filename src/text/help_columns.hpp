#pragma once
// The two-column lists of every help text (options, subcommands, files,
// variables): one writer, so that all of them put their descriptions in the
// same column and wrap them at the same width.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Where a help list's descriptions start, and the widest a help line gets.
inline constexpr std::size_t HELP_COLUMN = 29;
inline constexpr std::size_t HELP_WIDTH = 79;

// Appends "  NAME", spaces up to HELP_COLUMN, and `description` wrapped at
// spaces to HELP_WIDTH, its next lines starting at HELP_COLUMN; then a line
// feed. A NAME that reaches the column stands on a line of its own. A word
// longer than the width overflows rather than being cut.
void append_help_entry(std::string& out, std::string_view name, std::string_view description);

// The same entry as a string of its own.
[[nodiscard]] std::string help_entry(std::string_view name, std::string_view description);

}  // namespace text
