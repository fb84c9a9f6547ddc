#include "yix/hook_record.hpp"

#include "yix/json_text.hpp"

namespace yix {

HookRecord parse_hook_record(std::string_view bytes) {
  if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) throw BadHookRecord("empty record");

  nlohmann::json value;
  try {
    value = parse_json_text(bytes);
  } catch (const BadJsonText& error) {
    throw BadHookRecord(error.what());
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
