/*
 * Routes output to the calling thread's test stream, or else to std::cout.
 */
#include "harness/output.hpp"

#include <iostream>

#include "internal/capture.hpp"

namespace harness {

std::ostream& test_output() {
  std::ostream* stream = internal::current_test_stream();
  return stream != nullptr ? *stream : std::cout;
}

}  // namespace harness
