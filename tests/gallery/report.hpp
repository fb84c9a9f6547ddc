#pragma once
// Reading what primer_first_run says about itself: the names of its tests
// (its own listing, so that the gallery follows a renamed or added test) and
// its JSON report.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gallery {

// The names of the program's tests, from `--list --format terse`, in its
// order. Asked once per gallery run. Throws std::runtime_error when the
// program does not list them or lists none.
[[nodiscard]] const std::vector<std::string>& program_tests();

struct JsonReport {
  // The final event of each test that ended ("ok", "failed", "ignored").
  std::map<std::string, nlohmann::json> results;
  // The suite event that closes the stream, when the stream was closed.
  std::optional<nlohmann::json> suite_end;
};

// Reads the JSON event stream, one event a line. Throws std::runtime_error
// naming the line that is not a JSON object.
[[nodiscard]] JsonReport parse_json_report(std::string_view stream);

// The text cut to a size a failure message can show.
[[nodiscard]] std::string shortened(std::string_view text);

}  // namespace gallery
