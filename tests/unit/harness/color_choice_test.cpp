// Whether the console report is coloured: --color first, then NO_COLOR,
// CLICOLOR_FORCE and TERM=dumb, then whether standard output is a terminal.
#include "internal/color_choice.hpp"

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL
using namespace harness::internal;

// The environment's members are given in the order NO_COLOR, CLICOLOR_FORCE, TERM, with null for a
// variable that is not set.
struct ColorCase {
  const char* label;
  ColorChoice choice;
  ColorEnvironment environment;
  bool terminal;
  bool colored;
};

class ColorChoiceTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorChoiceTest, FollowsTheChoiceThenTheVariables) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(use_color(c.choice, c.environment, c.terminal), c.colored);
}

// The environment in which none of the three variables is set, so the terminal flag alone decides
// under the automatic choice.
constexpr ColorEnvironment NONE{};

// Several cases set two inputs against each other to pin the order. With NO_COLOR and
// CLICOLOR_FORCE both "1" the report is plain, and with CLICOLOR_FORCE "1" and TERM "dumb" it is
// coloured even into a file. An empty NO_COLOR counts as unset, and a CLICOLOR_FORCE of "0" does
// not force.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorChoiceTest,
    testing::Values(ColorCase{"auto_terminal", ColorChoice::automatic, NONE, true, true},
                    ColorCase{"auto_file", ColorChoice::automatic, NONE, false, false},
                    ColorCase{"no_color_on_terminal", ColorChoice::automatic, {"1", nullptr, nullptr}, true, false},
                    ColorCase{"empty_no_color_ignored", ColorChoice::automatic, {"", nullptr, nullptr}, true, true},
                    ColorCase{"no_color_beats_force", ColorChoice::automatic, {"1", "1", nullptr}, false, false},
                    ColorCase{"force_into_a_file", ColorChoice::automatic, {nullptr, "1", nullptr}, false, true},
                    ColorCase{"force_zero_is_off", ColorChoice::automatic, {nullptr, "0", nullptr}, false, false},
                    ColorCase{"force_beats_dumb", ColorChoice::automatic, {nullptr, "1", "dumb"}, false, true},
                    ColorCase{"dumb_terminal", ColorChoice::automatic, {nullptr, nullptr, "dumb"}, true, false},
                    ColorCase{"other_term", ColorChoice::automatic, {nullptr, nullptr, "xterm-256color"}, true, true},
                    ColorCase{"always_beats_no_color", ColorChoice::always, {"1", nullptr, "dumb"}, false, true},
                    ColorCase{"never_beats_force", ColorChoice::never, {nullptr, "1", nullptr}, true, false}),
    unit_test::ByLabel());

}  // namespace
