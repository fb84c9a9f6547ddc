#include "internal/json_line.hpp"

#include <nlohmann/json.hpp>

namespace harness::internal {
namespace {

std::string dumped(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void JsonLine::key(std::string_view key) {
  members_ += members_.empty() ? "" : ",";
  members_ += dumped(key);
  members_ += ':';
}

JsonLine& JsonLine::text(std::string_view key, std::string_view value) {
  this->key(key);
  members_ += dumped(value);
  return *this;
}

JsonLine& JsonLine::boolean(std::string_view key, bool value) {
  this->key(key);
  members_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::count(std::string_view key, std::uint64_t value) {
  this->key(key);
  members_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::seconds(std::string_view key, double value) {
  this->key(key);
  // nlohmann's form of a double (shortest round trip, "1.0" rather than
  // "1"), as the reports have always written it.
  members_ += dumped(value);
  return *this;
}

JsonLine& JsonLine::texts(std::string_view key, const std::vector<std::string>& values) {
  this->key(key);
  members_ += dumped(values);
  return *this;
}

std::string JsonLine::line() const { return "{" + members_ + "}\n"; }

}  // namespace harness::internal
