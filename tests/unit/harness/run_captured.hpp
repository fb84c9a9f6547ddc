#pragma once
// Runs a demo table through run_tests in-process, as a program named "demo"
// with the given arguments, and returns what it printed.

#include <span>
#include <string>
#include <vector>

#include "harness/run.hpp"
#include "harness/test_record.hpp"

namespace harness_test {

struct CapturedRun {
  int status = -1;
  std::string out;
  std::string err;
};

[[nodiscard]] CapturedRun run_captured(std::span<const harness::TestRecord> tests, std::vector<std::string> args,
                                       const harness::RunSettings& settings = {});

// argv for run_tests: "demo" then `args`.
class Argv {
 public:
  explicit Argv(std::vector<std::string> args);
  [[nodiscard]] int argc() const { return static_cast<int>(pointers_.size()); }
  [[nodiscard]] const char* const* argv() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<const char*> pointers_;
};

// A record for a plain test body, for tables built in tests.
[[nodiscard]] constexpr harness::TestRecord record(std::string_view name, void (*body)(), bool ignored = false) {
  harness::TestRecord test{};
  test.name = name;
  test.ignored = ignored;
  test.body = body;
  return test;
}

}  // namespace harness_test
