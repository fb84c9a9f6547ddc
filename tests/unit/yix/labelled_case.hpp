#pragma once
// Readable, stable names for the parameterised tests of yix: every case
// struct derives from LabelledCase, GoogleTest names each case after its
// label and prints a case as its label, so that the names ctest discovers
// never carry a byte dump of the struct.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace yix_test {

struct LabelledCase {
  const char* label;
};

// The name generator for INSTANTIATE_TEST_SUITE_P.
struct ByLabel {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    return param.param.label;
  }
};

// Found by GoogleTest through the base class's namespace; more constrained
// than its own catch-all printer, so it wins.
template <std::derived_from<LabelledCase> Case>
void PrintTo(const Case& c, std::ostream* out) {  // NOLINT(readability-identifier-naming): GoogleTest's name
  *out << c.label;
}

}  // namespace yix_test
