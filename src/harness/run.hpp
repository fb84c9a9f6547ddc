#pragma once
// The harness's entry: reads the command line, selects, runs and reports the
// tests of a table.

#include <span>

#include "harness/test_record.hpp"

namespace harness {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 101;  // a test failed, or the command line or report did

// Runs the selected tests of `tests` as `argv` asks and returns the process's
// exit status: kExitSuccess when no selected test failed (or when only
// listing), kExitFailure otherwise. Never calls exit() itself.
[[nodiscard]] int run_tests(std::span<const TestRecord> tests, int argc, const char* const* argv);

}  // namespace harness
