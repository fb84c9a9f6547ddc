/*
 * Prints a selection without running it. JSON takes a path of its own, with an opening event, an
 * event per test and closing totals; the other formats share the plain lines and differ only in
 * whether a summary follows. Tests appear in the order the selection holds them.
 */
#include "internal/listing.hpp"

#include <fmt/format.h>

#include "internal/json_line.hpp"

namespace harness::internal {
namespace {

// Exactly one takes the singular: "0 tests", "1 test", "2 tests". The noun must form its plural
// with a plain "s".
std::string counted(std::size_t count, std::string_view noun) {
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

void write_json_listing(std::ostream& out, const Selection& selection) {
  out << JsonLine().text("type", "suite").text("event", "discovery").line();
  std::size_t ignored = 0;
  for (const SelectedTest& selected : selection.tests) {
    const TestRecord& test = *selected.record;
    // Adds 1 for an ignored test and 0 otherwise; the sum goes into the closing event, so it must
    // be complete before that is written.
    ignored += test.ignored;
    out << JsonLine()
               .text("type", "test")
               .text("event", "discovered")
               .text("name", test.name)
               .boolean("ignore", test.ignored)
               .text("ignore_message", test.ignore_reason.value_or(""))
               .text("source_path", test.source.file)
               .count("start_line", test.source.start_line)
               .count("start_col", test.source.start_column)
               .count("end_line", test.source.end_line)
               .count("end_col", test.source.end_column)
               .line();
  }
  // libtest's counts: every record is a test, none a benchmark.
  out << JsonLine()
             .text("type", "suite")
             .text("event", "completed")
             .count("tests", selection.tests.size())
             .count("benchmarks", 0)
             .count("total", selection.tests.size())
             .count("ignored", ignored)
             .line();
}

}  // namespace

void write_listing(std::ostream& out, const Selection& selection, ReportFormat format) {
  if (format == ReportFormat::json) {
    write_json_listing(out, selection);
    return;
  }
  for (const SelectedTest& selected : selection.tests) out << fmt::format("{}: test\n", selected.record->name);
  if (format == ReportFormat::terse) return;
  // With nothing selected there are no lines to set apart, and the output is just "0 tests, 0
  // benchmarks".
  if (!selection.tests.empty()) out << '\n';
  out << fmt::format("{}, {}\n", counted(selection.tests.size(), "test"), counted(0, "benchmark"));
}

}  // namespace harness::internal
