#include "yix/hook_record.hpp"

#include <nlohmann/json.hpp>

namespace yix {

HookRecord parse_hook_record(std::string_view bytes) {
  if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) throw BadHookRecord("empty record");

  nlohmann::json value;
  try {
    value = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::parse_error& error) {
    // The parser's text already says where and why ("... ill-formed UTF-8 byte").
    throw BadHookRecord(std::string("not valid JSON: ") + error.what());
  }
  if (!value.is_object()) throw BadHookRecord(std::string("not a JSON object but ") + value.type_name());

  HookRecord record;
  const auto session_id = value.find("session_id");
  if (session_id == value.end() || !session_id->is_string()) {
    throw BadHookRecord("\"session_id\" is missing or not a string");
  }
  record.session_id = session_id->get<std::string>();

  const auto agent_id = value.find("agent_id");
  if (agent_id != value.end() && !agent_id->is_null()) {
    if (!agent_id->is_string()) throw BadHookRecord("\"agent_id\" is not a string");
    record.agent_id = agent_id->get<std::string>();
  }
  return record;
}

}  // namespace yix
