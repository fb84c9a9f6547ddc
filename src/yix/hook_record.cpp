/*
 * Checks a record in a fixed order, blank input, JSON syntax, top-level type, then members, and
 * reports each kind of bad input as BadHookRecord.
 */
#include "yix/hook_record.hpp"

#include "yix/json_text.hpp"

namespace yix {

HookRecord parse_hook_record(std::string_view bytes) {
  if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) throw BadHookRecord("empty record");

  JsonTopLevel value;
  try {
    value = parse_json_text(bytes);
  } catch (const BadJsonText& error) {
    throw BadHookRecord(error.what());
  }
  if (value.type != JsonType::object) {
    throw BadHookRecord(std::string("not a JSON object but ") + std::string(value.type_name()));
  }

  HookRecord record;
  const std::string* session_id = value.string_member("session_id");
  if (session_id == nullptr) throw BadHookRecord("\"session_id\" is missing or not a string");
  record.session_id = *session_id;

  const auto agent_id = value.members.find("agent_id");
  // Not looked up through string_member, which returns nullptr for an absent member and a wrong
  // type alike: here null means no subagent, while a number such as 7 must throw.
  if (agent_id != value.members.end() && agent_id->second.type != JsonType::null) {
    if (agent_id->second.type != JsonType::string) throw BadHookRecord("\"agent_id\" is not a string");
    record.agent_id = agent_id->second.text;
  }
  return record;
}

}  // namespace yix
