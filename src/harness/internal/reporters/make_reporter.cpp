/*
 * Maps the chosen report format to the factory of its reporter, handing settings and stream on
 * unchanged.
 */
#include "harness/internal/reporters/reporters.hpp"

namespace harness::internal {

std::unique_ptr<Reporter> make_reporter(const ReportSettings& settings, std::ostream& out) {
  switch (settings.format) {
    case ReportFormat::pretty: return make_pretty_reporter(settings, out);
    case ReportFormat::terse: return make_terse_reporter(settings, out);
    case ReportFormat::json: return make_json_reporter(settings, out);
    case ReportFormat::junit: return make_junit_reporter(settings, out);
  }
  // Reached only by a value outside the enumeration, which gets the pretty report.
  return make_pretty_reporter(settings, out);
}

}  // namespace harness::internal
