#include "internal/outcome.hpp"

#include <fmt/format.h>

namespace harness::internal {

std::string describe_failure(std::string_view test_name, const Failure& failure) {
  if (failure.where) {
    return fmt::format("test '{}' failed at {}:{}:{}:\n{}\n", test_name, failure.where->file, failure.where->line,
                       failure.where->column, failure.message);
  }
  return fmt::format("test '{}' failed:\n{}\n", test_name, failure.message);
}

std::string full_output(const TestOutcome& outcome) {
  if (!outcome.failure) return outcome.captured;
  return outcome.captured + describe_failure(outcome.record->name, *outcome.failure);
}

}  // namespace harness::internal
