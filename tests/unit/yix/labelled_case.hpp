#pragma once
// Readable, stable names for the parameterised tests of yix: every case
// struct has a `label`, GoogleTest names each case after it and prints a
// case as its label, so that the names ctest discovers never carry a byte
// dump of the struct. Each test file brings PrintTo into its own namespace
// (`using yix_test::PrintTo;`), where GoogleTest finds it by
// argument-dependent lookup.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace yix_test {

// The name generator for INSTANTIATE_TEST_SUITE_P.
struct ByLabel {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return param.param.label;
  }
};

// More constrained than GoogleTest's catch-all printer, so it wins.
// Kept by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class Case>
  requires requires(const Case& c) { c.label; }
void PrintTo(const Case& c, std::ostream* out) {  // NOLINT(readability-identifier-naming): GoogleTest's name
  *out << c.label;
}
// clang-format on

}  // namespace yix_test
