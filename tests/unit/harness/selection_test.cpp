#include "internal/selection.hpp"

#include <gtest/gtest.h>

#include "run_captured.hpp"
#include "unit/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using namespace harness::internal;
using harness_test::record;

void nothing() {}

constexpr harness::TestRecord TABLE[] = {record("alpha_sentinel", &nothing), record("beta", &nothing),
                                         record("beta_sentinel", &nothing),
                                         record("gamma_slow", &nothing, /*ignored=*/true)};

struct SelectionCase {
  const char* label;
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
  EXPECT_EQ(selection.filtered_out, std::size(TABLE) - names.size());
}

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
                      {"alpha_sentinel", "beta", "beta_sentinel", "gamma_slow"}}),
    unit_test::ByLabel());

}  // namespace
