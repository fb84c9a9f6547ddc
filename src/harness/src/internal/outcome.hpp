#pragma once
// What running one test produced, as the runner hands it to the reporters.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/test_record.hpp"

namespace harness::internal {

enum class TestStatus { passed, failed, ignored };

struct SourcePlace {
  std::string_view file;  // static storage: a source_location's or the table's
  std::uint_least32_t line = 0;
  std::uint_least32_t column = 0;
};

// An assertion that did not hold, or an error that kept the test from
// reaching its verdict (TestError, an unexpected exception, an
// interruption); JUnit tells them apart.
enum class FailureKind { assertion, error };

struct Failure {
  std::string message;
  std::optional<SourcePlace> where;  // absent for an exception thrown from anywhere
  FailureKind kind = FailureKind::assertion;
};

using Seconds = std::chrono::duration<double>;

struct TestOutcome {
  const TestRecord* record = nullptr;
  TestStatus status = TestStatus::passed;
  std::optional<std::string_view> ignore_reason;  // only for TestStatus::ignored
  std::optional<Failure> failure;                 // only for TestStatus::failed
  std::string captured;                           // what the test printed through test_output()
  Seconds exec_time{};
  // What the test left wrong without failing (harness/warnings.hpp); any status.
  std::vector<std::string> warnings;
};

// "test 'NAME' failed at FILE:LINE:COLUMN:\nMESSAGE\n", the lines a report
// shows after a failed test's own output.
[[nodiscard]] std::string describe_failure(std::string_view test_name, const Failure& failure);

// Its first line, "test 'NAME' failed at FILE:LINE:COLUMN:\n" ("test 'NAME'
// failed:\n" without a place), for a report that writes the message apart.
[[nodiscard]] std::string failure_heading(std::string_view test_name, const Failure& failure);

// A failed test's captured output followed by its failure; the captured
// output alone for any other test.
[[nodiscard]] std::string full_output(const TestOutcome& outcome);

}  // namespace harness::internal
