#include "text/json.hpp"

#include <nlohmann/json.hpp>

namespace text {
namespace {

using nlohmann::json;

// The parser's events passed on to the caller's reader, the first error
// kept.
class EventsAdapter final : public nlohmann::json_sax<json> {
 public:
  explicit EventsAdapter(JsonEvents& events) noexcept : events_(events) {}

  [[nodiscard]] std::optional<std::string>& error() noexcept { return error_; }

  bool null() override { return events_.scalar(JsonType::null); }
  bool boolean(bool) override { return events_.scalar(JsonType::boolean); }
  bool number_integer(number_integer_t) override { return events_.scalar(JsonType::number); }
  bool number_unsigned(number_unsigned_t) override { return events_.scalar(JsonType::number); }
  bool number_float(number_float_t, const string_t&) override { return events_.scalar(JsonType::number); }
  // Only the binary formats (CBOR and the like) hold these, never JSON text.
  bool binary(binary_t&) override { return false; }
  bool string(string_t& value) override { return events_.string(value); }
  bool key(string_t& name) override { return events_.key(name); }
  bool start_object(std::size_t) override { return events_.start(JsonType::object); }
  bool start_array(std::size_t) override { return events_.start(JsonType::array); }
  bool end_object() override { return events_.end(); }
  bool end_array() override { return events_.end(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    error_ = error.what();
    return false;
  }

 private:
  JsonEvents& events_;
  std::optional<std::string> error_;
};

}  // namespace

std::string_view json_type_name(JsonType type) noexcept {
  switch (type) {
    case JsonType::null: return "null";
    case JsonType::boolean: return "boolean";
    case JsonType::number: return "number";
    case JsonType::string: return "string";
    case JsonType::array: return "array";
    case JsonType::object: return "object";
  }
  return "null";
}

std::optional<std::string> read_json(std::string_view bytes, JsonEvents& events) {
  // nlohmann's lexer takes a NUL byte for the end of the input, even when
  // given the length, so `{"a":1}\0garbage` would read as `{"a":1}`. A raw
  // NUL is never part of a JSON text (not even inside a string), so its
  // presence alone makes the bytes unreadable.
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
    return "NUL byte at offset " + std::to_string(nul);
  }
  EventsAdapter adapter(events);
  if (json::sax_parse(bytes.begin(), bytes.end(), &adapter)) return std::nullopt;
  if (adapter.error()) return std::move(adapter.error());
  return "stopped by the reader";
}

std::string json_quote(std::string_view text, IllFormedUtf8 ill_formed) {
  const json value(text);
  if (ill_formed == IllFormedUtf8::replace) return value.dump(-1, ' ', false, json::error_handler_t::replace);
  try {
    return value.dump();
  } catch (const json::type_error& error) {
    throw NotUtf8(error.what());
  }
}

std::string json_number(double value) { return json(value).dump(); }

}  // namespace text
