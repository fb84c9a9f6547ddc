/*
 * Goes through the table of tests once and keeps, in table order, the records that pass the name
 * filters, the skips, the ignored-only rule and the shard's cut, in that order. The filter matches
 * counted on the way let no_match_note tell filters that matched nothing from a selection that a
 * later step emptied.
 */
#include "internal/selection.hpp"

#include <algorithm>

#include "harness/debug_form.hpp"

namespace harness::internal {
namespace {

bool matches(std::string_view name, std::string_view filter, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

// False for an empty list, so no skips drop nothing; select_tests checks for empty filters itself,
// since no filters must select everything.
bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact) {
  return std::any_of(filters.begin(), filters.end(),
                     [&](const std::string& filter) { return matches(name, filter, exact); });
}

}  // namespace

Selection select_tests(std::span<const TestRecord> tests, const SelectionCriteria& criteria) {
  Selection selection;
  std::size_t selected = 0;  // before the shard's cut
  for (const TestRecord& record : tests) {
    if (!criteria.filters.empty() && !matches_any(record.name, criteria.filters, criteria.exact)) continue;
    ++selection.filter_matches;
    if (matches_any(record.name, criteria.skips, criteria.exact)) continue;
    if (criteria.run_ignored == RunIgnored::only && !record.ignored) continue;
    const bool ignored = (record.ignored && criteria.run_ignored == RunIgnored::no) || !criteria.run_tests;
    // Positions advance for tests of other shards too: with count 3 and index 1, positions 1, 4
    // and 7 are kept.
    const std::size_t position = selected++;
    if (criteria.shard && position % criteria.shard->count != criteria.shard->index) continue;
    selection.tests.push_back({&record, ignored});
  }
  selection.filtered_out = tests.size() - selection.tests.size();
  return selection;
}

std::optional<std::string> no_match_note(const SelectionCriteria& criteria, const Selection& selection) {
  if (criteria.filters.empty() || selection.filter_matches > 0) return std::nullopt;
  std::string note = "0 tests match ";
  for (std::size_t i = 0; i < criteria.filters.size(); ++i) {
    if (i > 0) note += " or ";
    note += debug_form(criteria.filters[i]);
  }
  if (criteria.exact) note += " (with --exact)";
  return note;
}

}  // namespace harness::internal
