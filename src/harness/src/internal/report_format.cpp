#include "internal/report_format.hpp"

#include <algorithm>

namespace harness::internal {

std::string_view format_name(ReportFormat format) {
  const auto* named = std::find_if(REPORT_FORMATS.begin(), REPORT_FORMATS.end(),
                                   [format](const NamedReportFormat& entry) { return entry.format == format; });
  // Every enumerator is in the table; the last name stands in for a value
  // cast from outside the enumeration, as it always has.
  return named != REPORT_FORMATS.end() ? named->name : REPORT_FORMATS.back().name;
}

}  // namespace harness::internal
