#pragma once
// The report formats, one file each; make_reporter picks one, and the log
// of --logfile and the warnings on standard error are two more.

#include <memory>
#include <ostream>

#include "internal/reporters/reporter.hpp"

namespace harness::internal {

[[nodiscard]] std::unique_ptr<Reporter> make_pretty_reporter(const ReportSettings& settings, std::ostream& out);
[[nodiscard]] std::unique_ptr<Reporter> make_terse_reporter(const ReportSettings& settings, std::ostream& out);
[[nodiscard]] std::unique_ptr<Reporter> make_json_reporter(const ReportSettings& settings, std::ostream& out);
[[nodiscard]] std::unique_ptr<Reporter> make_junit_reporter(const ReportSettings& settings, std::ostream& out);
[[nodiscard]] std::unique_ptr<Reporter> make_log_reporter(const ReportSettings& settings, std::ostream& out);
// The warning lines for standard error.
[[nodiscard]] std::unique_ptr<Reporter> make_warning_reporter(std::ostream& out);

}  // namespace harness::internal
