#pragma once
// One JSON object on one line, for libtest's event streams (--format json
// and the --list discovery events). The one place of the harness that knows
// how a JSON object is laid out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace harness::internal {

// Members are written in the order they are added. Texts may hold any
// bytes: what is not UTF-8 becomes U+FFFD instead of failing in the middle
// of a report.
class JsonLine {
 public:
  JsonLine& text(std::string_view key, std::string_view value);
  JsonLine& boolean(std::string_view key, bool value);
  JsonLine& count(std::string_view key, std::uint64_t value);
  JsonLine& seconds(std::string_view key, double value);
  JsonLine& texts(std::string_view key, const std::vector<std::string>& values);

  // The object followed by a line feed.
  [[nodiscard]] std::string line() const;

 private:
  void key(std::string_view key);

  std::string members_;
};

}  // namespace harness::internal
