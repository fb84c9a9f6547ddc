#include "report.hpp"

#include <sstream>
#include <stdexcept>

#include "paths.hpp"
#include "program_run.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace gallery {
namespace {

constexpr std::string_view LISTED_AS_TEST = ": test";
// What a failure message shows of a long output.
constexpr std::size_t SHORTENED_LIMIT = 2000;

std::vector<std::string> ask_program_for_tests() {
  const fixture::TempDir tmpdir;
  const ProgramResult run = run_program(
      {.hook = hook_path("well_behaved"), .tmpdir = tmpdir.path(), .arguments = {"--list", "--format", "terse"}});
  if (!WIFEXITED(run.wait_status) || WEXITSTATUS(run.wait_status) != 0) {
    throw std::runtime_error("primer_first_run --list --format terse ended with " +
                             describe_wait_status(run.wait_status) + ": " + shortened(run.stderr_bytes));
  }
  std::vector<std::string> names;
  std::istringstream lines(run.stdout_bytes);
  for (std::string line; std::getline(lines, line);) {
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
  static const std::vector<std::string> NAMES = ask_program_for_tests();
  return NAMES;
}

JsonReport parse_json_report(std::string_view stream) {
  JsonReport report;
  std::istringstream lines{std::string(stream)};
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_object())
      throw std::runtime_error("the JSON report holds a line that is not an event: " + shortened(line));
    const std::string type = event.value("type", "");
    const std::string name = event.value("event", "");
    if (type == "test" && (name == "ok" || name == "failed" || name == "ignored")) {
      report.results[event.value("name", "")] = event;
    } else if (type == "suite" && name != "started") {
      report.suite_end = event;
    }
  }
  return report;
}

std::string shortened(std::string_view text) {
  return text.size() <= SHORTENED_LIMIT ? std::string(text) : std::string(text.substr(0, SHORTENED_LIMIT)) + "...";
}

}  // namespace gallery
