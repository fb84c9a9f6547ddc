/*
 * Checks how criteria pick tests out of a table, and what is said when a filter matches no name.
 * Most cases call select_tests directly on a four-record TABLE and compare names, ignored marks
 * and the filtered-out count. A loop then adds up the shards of one split to show that none of the
 * selection is lost or repeated. The resulting Selection is also handed to no_match_note, which
 * needs the criteria beside it to tell a filter without a match from a selection emptied
 * otherwise. The last suite does a whole run through run_captured and looks at the exit status and
 * both output streams.
 */
#include "internal/selection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run_captured.hpp"
#include "test_only/by_label.hpp"

namespace selection_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using namespace harness::internal;
using harness_test::record;

void nothing() {}

// The names overlap on purpose: "beta" is both a whole name and the beginning of "beta_sentinel",
// so exact and substring matching give different results. They also stand in alphabetical order,
// which lets ShardTest compare a sorted list with the table's order.
constexpr harness::TestRecord TABLE[] = {record("alpha_sentinel", &nothing), record("beta", &nothing),
                                         record("beta_sentinel", &nothing),
                                         record("gamma_slow", &nothing, /*ignored=*/true)};

struct SelectionCase {
  const char* label;
  // The cases fill this by position: filters, exact, skips, then the treatment of ignored tests.
  // Reordering those members would change what the cases mean; the shard cases name their members
  // instead.
  SelectionCriteria criteria;
  std::vector<std::string> names;  // selected, in table order; a trailing '!' marks ignored
};

class SelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, SelectsByName) {
  const Selection selection = select_tests(TABLE, GetParam().criteria);
  std::vector<std::string> names;
  names.reserve(selection.tests.size());
  for (const SelectedTest& test : selection.tests)
    names.push_back(std::string(test.record->name) + (test.ignored ? "!" : ""));
  EXPECT_EQ(names, GetParam().names);
  // Whatever keeps a record out counts here, be it a filter, a skip, the ignored setting or the
  // shard. The first shard of three selects 2 of the 4 records, so 2 are filtered out.
  EXPECT_EQ(selection.filtered_out, std::size(TABLE) - names.size());
}

// The exact flag governs skips as well as filters: skipping exactly "beta" leaves "beta_sentinel"
// in. Under RunIgnored::no an ignored test is still selected but keeps its mark, while "only" and
// "include" clear the mark. A shard takes the positions whose remainder by the count equals its
// index, so shard 0 of 3 gets positions 0 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTest,
    testing::Values(
        SelectionCase{"no_filter_selects_all", {}, {"alpha_sentinel", "beta", "beta_sentinel", "gamma_slow!"}},
        SelectionCase{"substring", {{"sentinel"}, false, {}, RunIgnored::no}, {"alpha_sentinel", "beta_sentinel"}},
        SelectionCase{
            "any_of_several", {{"alpha", "slow"}, false, {}, RunIgnored::no}, {"alpha_sentinel", "gamma_slow!"}},
        SelectionCase{"no_match", {{"zeta"}, false, {}, RunIgnored::no}, {}},
        SelectionCase{"exact", {{"beta"}, true, {}, RunIgnored::no}, {"beta"}},
        SelectionCase{"exact_needs_whole_name", {{"bet"}, true, {}, RunIgnored::no}, {}},
        SelectionCase{"skip", {{}, false, {"sentinel"}, RunIgnored::no}, {"beta", "gamma_slow!"}},
        SelectionCase{"skip_after_filter", {{"beta"}, false, {"sentinel"}, RunIgnored::no}, {"beta"}},
        SelectionCase{
            "exact_skip", {{}, true, {"beta"}, RunIgnored::no}, {"alpha_sentinel", "beta_sentinel", "gamma_slow!"}},
        SelectionCase{"ignored_only", {{}, false, {}, RunIgnored::only}, {"gamma_slow"}},
        SelectionCase{"include_ignored",
                      {{}, false, {}, RunIgnored::include},
                      {"alpha_sentinel", "beta", "beta_sentinel", "gamma_slow"}},
        // Positions count in the selection, ignored tests included, not in
        // the table.
        SelectionCase{"first_shard_of_three", {.shard = Shard{0, 3}}, {"alpha_sentinel", "gamma_slow!"}},
        SelectionCase{"last_shard_of_three", {.shard = Shard{2, 3}}, {"beta_sentinel"}},
        SelectionCase{"shard_of_the_filtered", {.filters = {"sentinel"}, .shard = Shard{1, 2}}, {"beta_sentinel"}},
        SelectionCase{"shard_beyond_the_selection", {.filters = {"beta"}, .exact = true, .shard = Shard{1, 2}}, {}}),
    unit_test::ByLabel());

// However many shards, they run each selected test exactly once between
// them.
TEST(ShardTest, TheShardsOfOneSplitCoverTheSelectionOnce) {
  // Going one past the table size, to 5 shards for 4 tests, covers a split in which a shard is
  // left empty.
  for (std::size_t count = 1; count <= std::size(TABLE) + 1; ++count) {
    std::vector<std::string> seen;
    for (std::size_t index = 0; index < count; ++index) {
      for (const SelectedTest& test : select_tests(TABLE, {.shard = Shard{index, count}}).tests) {
        seen.emplace_back(test.record->name);
      }
    }
    // Shards hand over their tests interleaved: with 2 shards the positions arrive as 0, 2, 1, 3.
    // Sorting removes that order but keeps duplicates, so a test run twice still fails the
    // comparison.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"alpha_sentinel", "beta", "beta_sentinel", "gamma_slow"}))
        << count << " shards";
  }
}

struct NoMatchCase {
  const char* label;
  SelectionCriteria criteria;
  // Without a value, no note may be given, even if the selection is empty.
  std::optional<std::string> note;
};

class NoMatchNoteTest : public testing::TestWithParam<NoMatchCase> {};

TEST_P(NoMatchNoteTest, SaysSoOnlyWhenNoNameMatchesAFilter) {
  const Selection selection = select_tests(TABLE, GetParam().criteria);
  EXPECT_EQ(no_match_note(GetParam().criteria, selection), GetParam().note);
}

// The filter with a tab holds the real character, while the raw string expects a backslash and a
// t: the note escapes what it quotes. With several filters, one match is enough to silence it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoMatchNoteTest,
    testing::Values(NoMatchCase{"one_filter", {{"zeta"}, false, {}, RunIgnored::no}, R"(0 tests match "zeta")"},
                    NoMatchCase{"several_filters",
                                {{"zeta", "omega", "a\tb"}, false, {}, RunIgnored::no},
                                R"(0 tests match "zeta" or "omega" or "a\tb")"},
                    NoMatchCase{"exact", {{"bet"}, true, {}, RunIgnored::no}, R"(0 tests match "bet" (with --exact))"},
                    NoMatchCase{"one_of_several_matches", {{"zeta", "beta"}, false, {}, RunIgnored::no}, std::nullopt},
                    NoMatchCase{"no_filter", {{}, false, {"alpha", "beta", "gamma"}, RunIgnored::no}, std::nullopt},
                    // Emptied by what else was asked, not by a filter that matches nothing.
                    NoMatchCase{"skipped_after_matching", {{"beta"}, false, {"beta"}, RunIgnored::no}, std::nullopt},
                    NoMatchCase{"matching_but_not_ignored", {{"alpha"}, false, {}, RunIgnored::only}, std::nullopt}),
    unit_test::ByLabel());

const harness::TestRecord PASSING[] = {record("alpha_sentinel", &nothing), record("beta", &nothing)};

struct NoteStreamCase {
  const char* label;
  std::vector<std::string> args;
  // An empty string turns the comparison off instead of demanding empty output.
  const char* out;  // all of standard output
  const char* err;  // all of standard error
};

class NoMatchRunTest : public testing::TestWithParam<NoteStreamCase> {};

// The note goes to standard error alone: what standard output shows stays
// libtest's, and the run of nothing still succeeds.
TEST_P(NoMatchRunTest, NotesOnStandardErrorAndSucceeds) {
  const auto run = harness_test::run_captured(PASSING, GetParam().args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, GetParam().err);
  if (*GetParam().out != '\0') {
    EXPECT_EQ(run.out, GetParam().out);
  }
  // This holds for each case, also those whose output is not compared, so a note that strayed into
  // the report would be noticed.
  EXPECT_EQ(run.out.find("match"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoMatchRunTest,
    testing::Values(NoteStreamCase{"list", {"--list", "zeta"}, "0 tests, 0 benchmarks\n", "0 tests match \"zeta\"\n"},
                    NoteStreamCase{"list_terse", {"--list", "-q", "zeta"}, "", "0 tests match \"zeta\"\n"},
                    // Standard output holds a report with a time in it;
                    // only standard error is compared.
                    NoteStreamCase{"run", {"zeta", "omega"}, "", "0 tests match \"zeta\" or \"omega\"\n"},
                    NoteStreamCase{"run_matching", {"beta"}, "", ""}),
    unit_test::ByLabel());

}  // namespace
}  // namespace selection_test
