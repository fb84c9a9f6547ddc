#pragma once
// --list: the selected tests, one per line, in libtest's forms so that ctest
// discovery and editors can read them.

#include <ostream>

#include "internal/report_format.hpp"
#include "internal/selection.hpp"

namespace harness::internal {

// pretty (and junit): "NAME: test" lines, a blank line, "N tests, M benchmarks";
// terse: the "NAME: test" lines alone;
// json: libtest's discovery events, with each test's source position.
void write_listing(std::ostream& out, const Selection& selection, ReportFormat format);

}  // namespace harness::internal
