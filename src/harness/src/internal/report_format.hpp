#pragma once
// The formats a report can take, each named once in REPORT_FORMATS: --format
// and --report read their names there, and so do their help, their messages
// and format_name(). The reporters include this header, not the command
// line's.

#include <array>
#include <string>
#include <string_view>

namespace harness::internal {

enum class ReportFormat { pretty, terse, json, junit };

// A format and its name on the command line.
struct NamedReportFormat {
  std::string_view name;
  ReportFormat format = ReportFormat::pretty;
  // Whether --report may write it to a file: the formats that a program
  // reads back, not those written for a person at a terminal.
  bool file = false;
};

// Every format, in the order --help and the messages list them.
inline constexpr std::array<NamedReportFormat, 4> REPORT_FORMATS = {{
    {.name = "pretty", .format = ReportFormat::pretty},
    {.name = "terse", .format = ReportFormat::terse},
    {.name = "json", .format = ReportFormat::json, .file = true},
    {.name = "junit", .format = ReportFormat::junit, .file = true},
}};

// The format's name on the command line: "json" for ReportFormat::json.
[[nodiscard]] std::string_view format_name(ReportFormat format);

// A report written to a file besides the console's (--report FORMAT=PATH,
// or a test engine's variable).
struct ReportFile {
  ReportFormat format = ReportFormat::junit;
  std::string path;
  // The test engine's variable that asks for it (XML_OUTPUT_FILE), for
  // messages; empty for --report.
  std::string_view variable = {};
};

}  // namespace harness::internal
