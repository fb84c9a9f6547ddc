/*
 * Turns a stream of JSON lines into the last verdict of each test and the closing event of the
 * suite, and cuts long text for messages. Other well-formed events, such as a test's start, are
 * passed over.
 */
#include "report.hpp"

#include <sstream>
#include <stdexcept>

namespace gallery {
namespace {

// What a failure message shows of a long output.
constexpr std::size_t SHORTENED_LIMIT = 2000;

}  // namespace

JsonReport parse_json_report(std::string_view stream) {
  JsonReport report;
  std::istringstream lines{std::string(stream)};
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, malformed text gives a discarded value, which is no object either, so
    // one check covers both; an empty line is rejected too.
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
