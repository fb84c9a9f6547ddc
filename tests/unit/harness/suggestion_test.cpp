// The "did you mean" hint of a mistyped option: the nearest name by its
// beginning or by a few edits, and none when two are as near.
#include "internal/suggestion.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "test_only/by_label.hpp"

namespace suggestion_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using namespace harness::internal;

// The typed text keeps its dashes, while the suggestion is the bare option name; no value means
// that no hint is expected.
struct SuggestionCase {
  const char* label;
  const char* typed;
  std::optional<std::string_view> suggested;
};

class SuggestionTest : public testing::TestWithParam<SuggestionCase> {};

TEST_P(SuggestionTest, NamesTheNearestOptionOnlyWhenItIsClose) {
  EXPECT_EQ(nearest_option(GetParam().typed), GetParam().suggested);
}

// Two edits are still close enough and three are not: "lisxyz" becomes "list" by replacing x and
// dropping y and z. A beginning is not held to that limit, since "exclude" lacks 13 characters of
// "exclude-should-panic" and is still completed. Among several names that begin alike the nearest
// wins, so "repor" gives "report", but a tie gives nothing rather than an arbitrary pick. Dashes
// alone are a beginning of no name in particular and get no hint either.
INSTANTIATE_TEST_SUITE_P(Cases, SuggestionTest,
                         testing::Values(SuggestionCase{"one_letter_dropped", "--formt", "format"},
                                         SuggestionCase{"letters_swapped", "--lsit", "list"},
                                         SuggestionCase{"two_letters_substituted", "--fxrmxt", "format"},
                                         SuggestionCase{"british_spelling", "--colour", "color"},
                                         SuggestionCase{"beginning_of_one_name", "--exclude", "exclude-should-panic"},
                                         SuggestionCase{"beginning_nearest_of_several", "--repor", "report"},
                                         SuggestionCase{"beginning_of_two_names_as_near", "--test-t", std::nullopt},
                                         SuggestionCase{"three_edits_away", "--lisxyz", std::nullopt},
                                         SuggestionCase{"nothing_like_it", "--frobnicate", std::nullopt},
                                         SuggestionCase{"dashes_alone", "--", std::nullopt},
                                         SuggestionCase{"short_option", "-x", std::nullopt}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace suggestion_test
