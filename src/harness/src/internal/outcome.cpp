/*
 * Builds the text of a failed test in layers: a heading with the place if known, then the message,
 * then the captured output put before both.
 */
#include "internal/outcome.hpp"

#include <fmt/format.h>

namespace harness::internal {

std::string failure_heading(std::string_view test_name, const Failure& failure) {
  if (failure.where) {
    return fmt::format("test '{}' failed at {}:{}:{}:\n", test_name, failure.where->file, failure.where->line,
                       failure.where->column);
  }
  return fmt::format("test '{}' failed:\n", test_name);
}

std::string describe_failure(std::string_view test_name, const Failure& failure) {
  return failure_heading(test_name, failure) + failure.message + "\n";
}

std::string full_output(const TestOutcome& outcome) {
  // The presence of `failure` decides, not `status`; `record` is dereferenced only past this line
  // and must then be set.
  if (!outcome.failure) return outcome.captured;
  return outcome.captured + describe_failure(outcome.record->name, *outcome.failure);
}

}  // namespace harness::internal
