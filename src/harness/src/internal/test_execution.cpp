/*
 * Settles one test at a time into a TestOutcome. outcome_without_running() answers for ignored
 * tests; execute_test() does not look at that flag, so it would run an ignored test handed to it.
 * run_body() turns whatever the body throws into a Failure, and its presence alone decides between
 * failed and passed.
 */
#include "internal/test_execution.hpp"

#include <fmt/format.h>

#include <exception>

#include "harness/assertions.hpp"
#include "internal/demangle.hpp"

namespace harness::internal {
namespace {

SourcePlace place_of(const std::source_location& where) { return {where.file_name(), where.line(), where.column()}; }

// The body's own failure, or none when it returned.
std::optional<Failure> run_body(void (*body)()) {
  // Handlers are tried in order: the harness's own types come before std::exception so that their
  // place is kept.
  try {
    body();
    return std::nullopt;
  } catch (const AssertionFailure& failure) {
    return Failure{failure.message(), place_of(failure.where())};
  } catch (const TestError& error) {
    return Failure{error.message(), place_of(error.where()), FailureKind::error};
  } catch (const std::exception& error) {
    // typeid on the reference gives the thrown type, so a std::out_of_range is reported under that
    // name.
    return Failure{fmt::format("{}: {}", demangled_name(typeid(error)), error.what()), std::nullopt,
                   FailureKind::error};
  } catch (...) {
    return Failure{"unknown exception", std::nullopt, FailureKind::error};
  }
}

}  // namespace

std::optional<TestOutcome> outcome_without_running(const SelectedTest& test) {
  if (!test.ignored) return std::nullopt;
  TestOutcome outcome;
  outcome.record = test.record;
  outcome.status = TestStatus::ignored;
  outcome.ignore_reason = test.record->ignore_reason;
  return outcome;
}

TestOutcome execute_test(const TestRecord& record, CaptureMode mode, OutputSink& sink, CaptureBuffer& captured) {
  TestOutcome outcome;
  outcome.record = &record;
  const auto start = std::chrono::steady_clock::now();
  std::optional<Failure> failure;
  {
    // Capture ends with this block, before the outcome is judged. A null body counts as a failure,
    // not a pass.
    const CaptureScope scope(mode, sink, captured);
    failure = record.body != nullptr ? run_body(record.body) : Failure{"test has no body to run", std::nullopt};
  }
  outcome.exec_time = std::chrono::steady_clock::now() - start;
  outcome.failure = std::move(failure);
  outcome.status = outcome.failure ? TestStatus::failed : TestStatus::passed;
  return outcome;
}

}  // namespace harness::internal
