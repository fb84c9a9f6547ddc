#pragma once
// What a test prints goes through this stream, so that the harness can keep it
// per test and show it only where it matters.

#include <ostream>

namespace harness {

// The calling test's output stream: its capture buffer while the harness
// captures, standard output with --nocapture, standard output outside a test.
std::ostream& test_output();

}  // namespace harness
