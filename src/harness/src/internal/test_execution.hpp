#pragma once
// Running one test body on the calling thread and judging its outcome.

#include <optional>

#include "harness/test_record.hpp"
#include "internal/capture.hpp"
#include "internal/outcome.hpp"
#include "internal/output_sink.hpp"
#include "internal/selection.hpp"

namespace harness::internal {

// Runs `record`'s body with test_output() captured in `captured` (or passed
// through to `sink`) and returns its outcome; the outcome's `captured` is
// left to the caller. Whatever the body throws ends the test only: an
// AssertionFailure with its message and place, a TestError likewise but as
// an error, a std::exception with its type and what() and anything else as
// "unknown exception", both errors.
[[nodiscard]] TestOutcome execute_test(const TestRecord& record, CaptureMode mode, OutputSink& sink,
                                       CaptureBuffer& captured);

// The outcome of a selected test that is not run (an ignored one, with its
// reason), or none when it is to run.
[[nodiscard]] std::optional<TestOutcome> outcome_without_running(const SelectedTest& test);

}  // namespace harness::internal
