/*
 * Builds a JSON object by appending to one string: each adder writes its key, then its value, and
 * returns the object so that calls chain. The braces are added only when the line is asked for,
 * which leaves the members unchanged.
 */
#include "internal/json_line.hpp"

#include "text/json.hpp"

namespace harness::internal {
namespace {

std::string as_json_string(std::string_view value) { return text::json_quote(value, text::IllFormedUtf8::replace); }

}  // namespace

void JsonLine::key(std::string_view key) {
  // Empty means that no member has been written yet, so the first key gets no comma.
  members_ += members_.empty() ? "" : ",";
  members_ += as_json_string(key);
  members_ += ':';
}

JsonLine& JsonLine::text(std::string_view key, std::string_view value) {
  this->key(key);
  members_ += as_json_string(value);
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
  // The shortest round trip, "1.0" rather than "1", as the reports have
  // always written it.
  members_ += text::json_number(value);
  return *this;
}

JsonLine& JsonLine::texts(std::string_view key, const std::vector<std::string>& values) {
  this->key(key);
  members_ += '[';
  for (const std::string& value : values) {
    // Compares addresses, not contents, so that a later value equal to the first still gets its
    // comma.
    if (&value != values.data()) members_ += ',';
    members_ += as_json_string(value);
  }
  members_ += ']';
  return *this;
}

std::string JsonLine::line() const { return "{" + members_ + "}\n"; }

}  // namespace harness::internal
