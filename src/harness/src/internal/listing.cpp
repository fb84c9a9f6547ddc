#include "internal/listing.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <nlohmann/json.hpp>

namespace harness::internal {
namespace {

using Json = nlohmann::ordered_json;

std::string counted(std::size_t count, std::string_view noun) {
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

void write_json_line(std::ostream& out, const Json& event) {
  out << event.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void write_json_listing(std::ostream& out, const Selection& selection) {
  write_json_line(out, {{"type", "suite"}, {"event", "discovery"}});
  std::size_t ignored = 0;
  for (const SelectedTest& selected : selection.tests) {
    const TestRecord& test = *selected.record;
    ignored += test.ignored;
    write_json_line(out, {{"type", "test"},
                          {"event", "discovered"},
                          {"name", test.name},
                          {"ignore", test.ignored},
                          {"ignore_message", test.ignore_reason.value_or("")},
                          {"source_path", test.source.file},
                          {"start_line", test.source.start_line},
                          {"start_col", test.source.start_column},
                          {"end_line", test.source.end_line},
                          {"end_col", test.source.end_column}});
  }
  // libtest's counts: every record is a test, none a benchmark.
  write_json_line(out, {{"type", "suite"},
                        {"event", "completed"},
                        {"tests", selection.tests.size()},
                        {"benchmarks", 0},
                        {"total", selection.tests.size()},
                        {"ignored", ignored}});
}

}  // namespace

void write_listing(std::ostream& out, const Selection& selection, ReportFormat format) {
  if (format == ReportFormat::json) {
    write_json_listing(out, selection);
    return;
  }
  for (const SelectedTest& selected : selection.tests) fmt::print(out, "{}: test\n", selected.record->name);
  if (format == ReportFormat::terse) return;
  if (!selection.tests.empty()) out << '\n';
  fmt::print(out, "{}, {}\n", counted(selection.tests.size(), "test"), counted(0, "benchmark"));
}

}  // namespace harness::internal
