#pragma once
// The report of a run refused before any test ran (a malformed command line,
// an invalid variable): one test, "configuration", that ended in an error
// naming the refusal, in every report the options ask for. A CI page then
// shows why nothing ran, instead of the report an earlier run left at the
// same path.

#include <string_view>

#include "internal/command_line.hpp"

namespace harness::internal {

// The test that stands for the refused run.
inline constexpr std::string_view REFUSAL_TEST_NAME = "configuration";

// Writes the report to the console when its format is json or junit, and to
// every --report file and the --logfile. Does nothing where no such report
// is asked for or a report file cannot be used: the refusal is on standard
// error already. `reason` is the refusal's message; its first line is kept,
// without its "error: ".
void write_refusal_report(const Options& options, std::string_view suite_name, std::string_view reason);

}  // namespace harness::internal
