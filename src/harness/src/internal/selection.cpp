#include "internal/selection.hpp"

#include <algorithm>

namespace harness::internal {
namespace {

bool matches(std::string_view name, std::string_view filter, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact) {
  return std::any_of(filters.begin(), filters.end(),
                     [&](const std::string& filter) { return matches(name, filter, exact); });
}

}  // namespace

Selection select_tests(std::span<const TestRecord> tests, const SelectionCriteria& criteria) {
  Selection selection;
  for (const TestRecord& record : tests) {
    if (!criteria.filters.empty() && !matches_any(record.name, criteria.filters, criteria.exact)) continue;
    if (matches_any(record.name, criteria.skips, criteria.exact)) continue;
    if (criteria.run_ignored == RunIgnored::only && !record.ignored) continue;
    const bool ignored = (record.ignored && criteria.run_ignored == RunIgnored::no) || !criteria.run_tests;
    selection.tests.push_back({&record, ignored});
  }
  selection.filtered_out = tests.size() - selection.tests.size();
  return selection;
}

}  // namespace harness::internal
