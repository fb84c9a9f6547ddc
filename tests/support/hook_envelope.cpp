#include "support/hook_envelope.hpp"

#include <nlohmann/json.hpp>

#include "text/utf8.hpp"

namespace fixture {
namespace {

using nlohmann::json;

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool is_blank(std::string_view line) {
  for (std::size_t position = 0; position < line.size();) {
    const text::DecodedCharacter character = text::decode_utf8(line, position);
    if (!character.well_formed || !is_white_space(character.code_point)) return false;
    position += character.length;
  }
  return true;
}

// The line as one JSON value, or discarded. Only JSON white space may
// surround the value: the parser would also skip a leading byte-order mark,
// which the envelope format does not allow, and it takes a NUL byte for the
// end of its input whatever length it is given, so a line with a NUL (which
// is never JSON white space nor allowed raw in a string) is refused here.
json parse_line(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF") || line.find('\0') != std::string_view::npos) {
    return json(json::value_t::discarded);
  }
  return json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
}

const json* lookup(const json& value, const json::json_pointer& pointer) {
  try {
    return &value.at(pointer);
  } catch (const json::exception&) {
    return nullptr;  // the pointer does not resolve in this value
  }
}

const json::json_pointer EVENT_NAME("/hookSpecificOutput/hookEventName");
const json::json_pointer ADDITIONAL_CONTEXT("/hookSpecificOutput/additionalContext");

}  // namespace

harness::Option<std::string> extract_additional_context(std::string_view stdout_text) {
  while (!stdout_text.empty()) {
    const std::size_t line_feed = stdout_text.find('\n');
    std::string_view line = stdout_text.substr(0, line_feed);
    stdout_text.remove_prefix(line_feed == std::string_view::npos ? stdout_text.size() : line_feed + 1);
    if (line_feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

    if (is_blank(line)) continue;
    const json value = parse_line(line);
    if (value.is_discarded()) continue;
    const json* event_name = lookup(value, EVENT_NAME);
    if (event_name == nullptr || !event_name->is_string() || *event_name != "PreToolUse") continue;

    const json* context = lookup(value, ADDITIONAL_CONTEXT);
    if (context == nullptr || !context->is_string()) return std::nullopt;
    return context->get<std::string>();
  }
  return std::nullopt;
}

}  // namespace fixture
