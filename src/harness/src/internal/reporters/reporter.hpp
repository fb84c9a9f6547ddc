#pragma once
// The events of a run as the main thread reports them. One implementation per
// report format; each writes to the stream it was made with and never
// flushes (the runner flushes after every event).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "internal/outcome.hpp"
#include "internal/report_format.hpp"

namespace harness::internal {

struct RunStart {
  std::size_t test_count = 0;
  std::optional<std::uint64_t> shuffle_seed;  // present when shuffled
};

struct RunTotals {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t filtered_out = 0;
  Seconds exec_time{};

  [[nodiscard]] bool success() const noexcept { return failed == 0; }
};

// How long a test runs before the report says so, once; it is not stopped.
inline constexpr std::chrono::seconds LONG_RUNNING_AFTER{60};

class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void run_started(const RunStart& start) = 0;
  // Also for tests that end at once (ignored ones), right before their outcome.
  virtual void test_started(const TestRecord& test) = 0;
  virtual void test_running_long(const TestRecord& test) = 0;
  virtual void test_finished(const TestOutcome& outcome) = 0;
  virtual void run_finished(const RunTotals& totals) = 0;
};

struct ReportSettings {
  ReportFormat format = ReportFormat::pretty;
  bool color = false;
  bool show_output = false;    // captured output of passed tests too
  bool report_time = false;    // each test's duration in the pretty report
  bool one_at_a_time = false;  // a thread count of 1: the pretty report names a test when it starts
  std::string suite_name;      // the program's name, for JUnit
  // JUnit into a file that is replaced after each event: the whole document
  // of the run so far at its start and after each test, then the report.
  bool junit_snapshots = false;
};

[[nodiscard]] std::unique_ptr<Reporter> make_reporter(const ReportSettings& settings, std::ostream& out);

}  // namespace harness::internal
