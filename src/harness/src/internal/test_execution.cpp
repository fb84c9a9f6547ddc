#include "internal/test_execution.hpp"

#include <fmt/format.h>

#include <exception>

#include "harness/assertions.hpp"
#include "harness/debug_form.hpp"
#include "internal/demangle.hpp"

namespace harness::internal {
namespace {

constexpr std::string_view BUILD_ONLY_REASON = "build only";
constexpr std::string_view COMPILE_FAIL_REASON = "compile-fail test, checked when it is built";

SourcePlace place_of(const std::source_location& where) { return {where.file_name(), where.line(), where.column()}; }

SourcePlace place_of(const SourceSpan& span) {
  return {span.file, static_cast<std::uint_least32_t>(span.start_line),
          static_cast<std::uint_least32_t>(span.start_column)};
}

// The body's own failure, or none when it returned.
std::optional<Failure> run_body(void (*body)()) {
  try {
    body();
    return std::nullopt;
  } catch (const AssertionFailure& failure) {
    return Failure{failure.message(), place_of(failure.where())};
  } catch (const TestError& error) {
    return Failure{error.message(), place_of(error.where()), FailureKind::error};
  } catch (const std::exception& error) {
    return Failure{fmt::format("{}: {}", demangled_name(typeid(error)), error.what()), std::nullopt,
                   FailureKind::error};
  } catch (...) {
    return Failure{"unknown exception", std::nullopt, FailureKind::error};
  }
}

// libtest's should_panic, with a failure in place of a panic.
std::optional<Failure> judge(const TestRecord& record, std::optional<Failure> failure) {
  const ExpectedFailure& expected = record.expected_failure;
  if (expected.kind == ExpectedFailure::Kind::none) return failure;
  if (!failure) return Failure{"test did not fail as expected", place_of(record.source)};
  if (expected.kind == ExpectedFailure::Kind::containing &&
      failure->message.find(expected.message_part) == std::string::npos) {
    return Failure{fmt::format("failure message did not contain the expected text\n"
                               "  failure message: {}\n"
                               "    expected text: {}",
                               debug_form(failure->message), debug_form(expected.message_part)),
                   failure->where};
  }
  return std::nullopt;
}

}  // namespace

std::optional<TestOutcome> outcome_without_running(const SelectedTest& test) {
  const TestRecord& record = *test.record;
  std::optional<std::string_view> reason;
  if (record.build_only) {
    reason = BUILD_ONLY_REASON;
  } else if (record.compile_fail) {
    reason = COMPILE_FAIL_REASON;
  } else if (test.ignored) {
    reason = record.ignore_reason;
  } else {
    return std::nullopt;
  }
  TestOutcome outcome;
  outcome.record = &record;
  outcome.status = TestStatus::ignored;
  outcome.ignore_reason = reason;
  return outcome;
}

TestOutcome execute_test(const TestRecord& record, CaptureMode mode, OutputSink& sink, CaptureBuffer& captured) {
  TestOutcome outcome;
  outcome.record = &record;
  const auto start = std::chrono::steady_clock::now();
  std::optional<Failure> failure;
  {
    const CaptureScope scope(mode, sink, captured);
    failure = record.body != nullptr ? run_body(record.body) : Failure{"test has no body to run", std::nullopt};
  }
  outcome.exec_time = std::chrono::steady_clock::now() - start;
  outcome.failure = judge(record, std::move(failure));
  outcome.status = outcome.failure ? TestStatus::failed : TestStatus::passed;
  return outcome;
}

}  // namespace harness::internal
