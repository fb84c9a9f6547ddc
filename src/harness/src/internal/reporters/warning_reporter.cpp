// The tests' warnings on standard error, one line each as the test ends:
// "warning: test NAME: TEXT". Apart from the report on standard output,
// which they would break for the tools that read it, and shown whatever the
// report's format, so that no warning goes unseen.
#include <fmt/format.h>

#include "internal/reporters/reporters.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

class WarningReporter final : public Reporter {
 public:
  explicit WarningReporter(std::ostream& out) : out_(out) {}

  void run_started(const RunStart&) override {}
  void test_started(const TestRecord&) override {}
  void test_running_long(const TestRecord&) override {}

  void test_finished(const TestOutcome& outcome) override {
    for (const std::string& warning : outcome.warnings) {
      out_ << fmt::format("warning: test {}: {}\n", text::terminal_safe(outcome.record->name),
                          text::terminal_safe(warning));
    }
  }

  void run_finished(const RunTotals&) override {}

 private:
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<Reporter> make_warning_reporter(std::ostream& out) { return std::make_unique<WarningReporter>(out); }

}  // namespace harness::internal
