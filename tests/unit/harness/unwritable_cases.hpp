#pragma once
// Runs whose only report is the console's, of passing tests alone, so that
// a status of 101 can come from the report alone: for the tests of a
// standard output that takes no report.

#include <string>
#include <vector>

namespace harness_test {

struct UnwritableCase {
  const char* label;
  std::vector<std::string> args;
};

// Each selects "a_ok", a passing test, or lists or asks for help.
[[nodiscard]] inline std::vector<UnwritableCase> console_report_cases() {
  return {{"pretty", {"a_ok"}},
          {"json", {"--format=json", "a_ok"}},
          {"junit", {"--format=junit", "a_ok"}},
          {"listing", {"--list"}},
          {"help", {"--help"}}};
}

}  // namespace harness_test
