#pragma once
// Names the parameterised GoogleTest cases of every test program after their
// `label` field, and prints a case as its label, so that the names
// ctest discovers stay short and stable instead of carrying a byte dump of
// the case.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace unit_test {

struct ByLabel {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return param.param.label;
  }
};

// Brought into each test file's namespace with `using unit_test::PrintTo;`
// so that GoogleTest finds it by argument-dependent lookup.
// Kept by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class Case>
  requires requires(const Case& c) { c.label; }
void PrintTo(const Case& c, std::ostream* out) {  // NOLINT(readability-identifier-naming): GoogleTest's name
  *out << c.label;
}
// clang-format on

}  // namespace unit_test
