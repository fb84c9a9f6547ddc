#pragma once
// A JSON report as its events: one value per line.

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace harness_test {

// Throws nlohmann::json::parse_error when a line is not one JSON value.
[[nodiscard]] inline std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> events;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

}  // namespace harness_test
