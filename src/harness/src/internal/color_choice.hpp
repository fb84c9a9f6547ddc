#pragma once
// The choices of --color, and whether the console report is coloured.

#include <array>
#include <string_view>

namespace harness::internal {

enum class ColorChoice { automatic, always, never };

// A choice and its name on the command line (--color WHEN).
struct NamedColorChoice {
  std::string_view name;
  ColorChoice choice = ColorChoice::automatic;
};

// Every choice, in the order --help and the messages list them.
inline constexpr std::array<NamedColorChoice, 3> COLOR_CHOICES = {{
    {.name = "auto", .choice = ColorChoice::automatic},
    {.name = "always", .choice = ColorChoice::always},
    {.name = "never", .choice = ColorChoice::never},
}};

// The variables that --color auto heeds; null when unset.
struct ColorEnvironment {
  const char* no_color = nullptr;        // NO_COLOR
  const char* clicolor_force = nullptr;  // CLICOLOR_FORCE
  const char* term = nullptr;            // TERM
};

// --color always or never decides alone. Under auto, in this order: a
// non-empty NO_COLOR means no colour (no-color.org); a CLICOLOR_FORCE other
// than empty or "0" means colour, even when standard output is not a
// terminal; TERM=dumb means no colour; otherwise colour on a terminal.
[[nodiscard]] bool use_color(ColorChoice choice, const ColorEnvironment& environment, bool stdout_is_terminal);

// The process's own variables.
[[nodiscard]] ColorEnvironment color_environment();

}  // namespace harness::internal
