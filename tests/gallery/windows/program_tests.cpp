// The program's own listing of its tests, asked of the built
// primer_first_run.exe.

#include <sstream>
#include <stdexcept>

#include "program_run.hpp"
#include "report.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace gallery {
namespace {

constexpr std::string_view LISTED_AS_TEST = ": test";

// Runs the program in listing mode and keeps the names from lines ending in the test suffix, in
// printed order; other lines are skipped.
std::vector<std::string> ask_program_for_tests() {
  const fixture::TempDir temporary;
  const ProgramResult run = run_program(
      {.hook = QOR_REAL_YIX, .temporary_directory = temporary.path(), .arguments = {"--list", "--format", "terse"}});
  if (run.status != 0) {
    throw std::runtime_error("primer_first_run --list --format terse ended with " + describe_wait_status(run.status) +
                             ": " + shortened(run.stderr_bytes));
  }
  std::vector<std::string> names;
  std::istringstream lines(run.stdout_bytes);
  for (std::string line; std::getline(lines, line);) {
    // getline cuts at the line feed only, so a CRLF ending leaves a carriage return that would
    // defeat the suffix match.
    if (line.ends_with('\r')) line.pop_back();
    // "sentinel_present_no_emit: test" has 30 characters; dropping the 6 of the suffix leaves the
    // 24 of the name.
    if (line.ends_with(LISTED_AS_TEST)) names.push_back(line.substr(0, line.size() - LISTED_AS_TEST.size()));
  }
  if (names.empty()) {
    throw std::runtime_error("primer_first_run --list --format terse listed no \"NAME: test\" line; it printed: " +
                             shortened(run.stdout_bytes));
  }
  return names;
}

}  // namespace

const std::vector<std::string>& program_tests() {
  // The program runs on the first call only; if that throws, NAMES stays uninitialized and the
  // next call tries again.
  static const std::vector<std::string> NAMES = ask_program_for_tests();
  return NAMES;
}

}  // namespace gallery
