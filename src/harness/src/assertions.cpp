/*
 * Reports a failed check by throwing, an AssertionFailure for assertions and a TestError for
 * errors, with the source location it was given. `fail_equality` only composes the text and leaves
 * the throw to `fail`.
 */
#include "harness/assertions.hpp"

namespace harness::internal {

void fail(std::string message, std::source_location where) { throw AssertionFailure(std::move(message), where); }

void fail_equality(const std::string& message, const std::string& left_debug, const std::string& right_debug,
                   std::source_location where) {
  fail(fmt::format("assertion `left == right` failed: {}\n  left: {}\n right: {}", message, left_debug, right_debug),
       where);
}

}  // namespace harness::internal

namespace harness {

void fail_with_error(std::string message, std::source_location where) { throw TestError(std::move(message), where); }

}  // namespace harness
