#pragma once
// Which tests of the table take part in a run, and whether each is ignored.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "harness/test_record.hpp"
#include "internal/command_line.hpp"

namespace harness::internal {

struct SelectedTest {
  const TestRecord* record = nullptr;
  bool ignored = false;  // the record's flag, unless --ignored or --include-ignored lifts it
};

struct Selection {
  std::vector<SelectedTest> tests;  // in table order
  std::size_t filtered_out = 0;     // records of the table that are not in `tests`
  // Records whose names match a filter, before --skip and the rest; every
  // record when there is no filter.
  std::size_t filter_matches = 0;
};

// One part of a selection split N ways: the tests at positions index,
// index + count, index + 2 * count, ... of the selection in table order.
// index < count.
struct Shard {
  std::size_t index = 0;
  std::size_t count = 1;
};

struct SelectionCriteria {
  std::vector<std::string> filters = {};
  bool exact = false;
  std::vector<std::string> skips = {};
  RunIgnored run_ignored = RunIgnored::no;
  bool run_tests = true;              // false: every test is ignored (--bench alone: there are no benchmarks)
  bool exclude_should_panic = false;  // drops nothing: no record expects a failure
  std::optional<Shard> shard = {};    // none: the whole selection
};

// libtest's rules: with no filter every record is selected, else one whose
// name contains a filter (equals one with `exact`); a record matching a skip
// (by the same rule) is dropped; --ignored keeps only the ignored records;
// --bench alone keeps them all but marks them ignored, since it asks for
// benchmarks only and no record is one; --exclude-should-panic drops
// nothing, since no record expects a failure. Of what is left, a shard keeps
// its positions only, so that the shards of one split run each test of the
// selection exactly once between them.
[[nodiscard]] Selection select_tests(std::span<const TestRecord> tests, const SelectionCriteria& criteria);

// `0 tests match "foo" or "bar"` (with " (with --exact)" under --exact)
// when filters were given and no record's name matches any of them, for
// standard error: the run itself, as libtest's, succeeds with nothing run.
// Nothing otherwise; a selection emptied by --skip or --ignored is what was
// asked for.
[[nodiscard]] std::optional<std::string> no_match_note(const SelectionCriteria& criteria, const Selection& selection);

}  // namespace harness::internal
