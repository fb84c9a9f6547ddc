#include "yix/json_text.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace yix {
namespace {

JsonType type_of(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: return JsonType::null;
    case nlohmann::json::value_t::boolean: return JsonType::boolean;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return JsonType::number;
    case nlohmann::json::value_t::string: return JsonType::string;
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::binary: return JsonType::array;
    case nlohmann::json::value_t::object: return JsonType::object;
  }
  return JsonType::null;
}

nlohmann::json parse_whole(std::string_view bytes) {
  // nlohmann's lexer takes a NUL byte for the end of the input, even when
  // given the length, so `{"a":1}\0garbage` would parse as `{"a":1}`. A raw
  // NUL is never part of a JSON text (not even inside a string), so its
  // presence alone makes the bytes unparsable.
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
    throw BadJsonText("not valid JSON: NUL byte at offset " + std::to_string(nul));
  }
  try {
    return nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::exception& error) {
    // The parser's text says where and why ("... ill-formed UTF-8 byte"). Not
    // only parse errors: a number beyond a double's range is out_of_range.
    throw BadJsonText(std::string("not valid JSON: ") + error.what());
  }
}

}  // namespace

const std::string* JsonTopLevel::string_member(std::string_view name) const {
  const auto member = members.find(name);
  if (member == members.end() || member->second.type != JsonType::string) return nullptr;
  return &member->second.text;
}

JsonTopLevel parse_json_text(std::string_view bytes) {
  const nlohmann::json value = parse_whole(bytes);
  JsonTopLevel top;
  top.type = type_of(value);
  top.type_name = value.type_name();
  if (!value.is_object()) return top;
  for (const auto& [name, member] : value.items()) {
    JsonMember& slot = top.members[name];
    slot.type = type_of(member);
    if (member.is_string()) slot.text = member.get<std::string>();
  }
  return top;
}

std::string json_string(std::string_view text) { return nlohmann::json(text).dump(); }

}  // namespace yix
