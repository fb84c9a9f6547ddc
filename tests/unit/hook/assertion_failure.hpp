#pragma once
// The message of the test failure that an operation raises, for tests that
// check a fixture's failure texts exactly.

#include <optional>
#include <string>

#include "harness/assertions.hpp"

// The message of the harness::AssertionFailure that `operation` raised, or
// nothing when it returned normally.
template <class Operation>
std::optional<std::string> failure_message(Operation&& operation) {
  try {
    operation();
  } catch (const harness::AssertionFailure& failure) {
    return failure.message();
  }
  return std::nullopt;
}
