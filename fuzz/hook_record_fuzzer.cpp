// Fuzzes yix's parsing of the record the host writes on its standard input:
// a record is accepted only when the whole input is exactly one JSON object
// (oracle/json_grammar) with a string session_id and an agent_id that is a
// string, null or absent (a leading byte-order mark may be ignored or
// refused); anything else is refused with BadHookRecord and a
// one-line reason, never another exception (an uncaught one aborts, which
// libFuzzer reports as a crash).

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "oracle/json_grammar.hpp"
#include "oracle/require.hpp"
#include "yix/hook_record.hpp"

namespace {

using nlohmann::json;
using oracle::require;

// The record the input should give, or nothing when it should be refused.
std::optional<yix::HookRecord> expected_record(std::string_view bytes) {
  if (!oracle::is_one_json_value(bytes)) return std::nullopt;
  json value;
  try {
    value = json::parse(bytes);
  } catch (const json::out_of_range&) {
    return std::nullopt;  // a number beyond a double's range: RFC 8259 section 9 lets a parser refuse it
  }
  if (!value.is_object() || !value.contains("session_id") || !value["session_id"].is_string()) return std::nullopt;
  yix::HookRecord record{.session_id = value["session_id"].get<std::string>(), .agent_id = std::nullopt};
  if (value.contains("agent_id") && !value["agent_id"].is_null()) {
    if (!value["agent_id"].is_string()) return std::nullopt;
    record.agent_id = value["agent_id"].get<std::string>();
  }
  return record;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // RFC 8259 section 8.1 lets a parser ignore a leading byte-order mark or
  // refuse it; either is fine, but what it accepts must be the rest.
  const bool byte_order_mark = bytes.starts_with("\xEF\xBB\xBF");
  const std::optional<yix::HookRecord> expected = expected_record(byte_order_mark ? bytes.substr(3) : bytes);

  std::optional<yix::HookRecord> parsed;
  try {
    parsed = yix::parse_hook_record(bytes);
  } catch (const yix::BadHookRecord& refusal) {
    const std::string_view reason = refusal.what();
    require(!reason.empty() && reason.find('\n') == std::string_view::npos, "a refusal gives its reason on one line");
  }
  if (byte_order_mark && !parsed) return 0;
  require(parsed.has_value() == expected.has_value(),
          parsed ? "a record was accepted that is not exactly one JSON object with a string session_id"
                 : "a well-formed record was refused");
  if (parsed && expected) {
    require(parsed->session_id == expected->session_id, "session_id is the record's, unescaped");
    require(parsed->agent_id == expected->agent_id, "agent_id is the record's, unescaped, or absent");
  }
  return 0;
}
