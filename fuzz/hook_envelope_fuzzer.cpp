// Fuzzes the fixture's envelope reader: whatever a hook prints, the reader
// must only take a line that is exactly one JSON value (oracle/json_grammar),
// and its answer must be the additionalContext of the first such line whose
// hookEventName is "PreToolUse". Lines that the grammar refuses (a NUL byte,
// text after the value, a byte-order mark), and lines nested deeper than the
// reader's bound, must never count.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "oracle/json_grammar.hpp"
#include "oracle/require.hpp"
#include "oracle/utf8_grammar.hpp"
#include "support/hook_envelope.hpp"
#include "text/utf8.hpp"

namespace {

using nlohmann::json;
using oracle::require;

// How deep arrays and objects nest in `value`: 0 for a scalar.
std::size_t nesting(const json& value) {
  if (!value.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const json& element : value) deepest = std::max(deepest, nesting(element));
  return deepest + 1;
}

// The member `name` of `value`, or null when `value` is no object or lacks it.
const json* member(const json& value, const char* name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  return found == value.end() ? nullptr : &*found;
}

// What the reader should answer, found line by line with the grammar as the
// judge of which lines are JSON.
std::optional<std::string> expected_context(std::string_view text) {
  while (!text.empty()) {
    const std::size_t line_feed = text.find('\n');
    std::string_view line = text.substr(0, line_feed);
    text.remove_prefix(line_feed == std::string_view::npos ? text.size() : line_feed + 1);
    if (line_feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!oracle::is_one_json_value(line)) continue;

    json value;
    try {
      value = json::parse(line);
    } catch (const json::out_of_range&) {
      continue;  // a number beyond a double's range: RFC 8259 section 9 lets a parser refuse it
    }
    if (nesting(value) > fixture::ENVELOPE_MAX_NESTING) continue;
    const json* output = member(value, "hookSpecificOutput");
    const json* event = output == nullptr ? nullptr : member(*output, "hookEventName");
    if (event == nullptr || !event->is_string() || event->get_ref<const std::string&>() != "PreToolUse") continue;
    const json* context = member(*output, "additionalContext");
    if (context == nullptr || !context->is_string()) return std::nullopt;
    return context->get<std::string>();
  }
  return std::nullopt;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader is handed a hook's standard output already decoded as text.
  const std::string stdout_text = text::to_text_lossy(std::string_view(reinterpret_cast<const char*>(data), size));

  const std::optional<std::string> found = fixture::extract_additional_context(stdout_text);
  const std::optional<std::string> expected = expected_context(stdout_text);
  require(found.has_value() == expected.has_value(),
          found ? "the reader found a context where no line is one JSON envelope"
                : "the reader missed the context of the first JSON envelope");
  if (found && expected) {
    require(*found == *expected, "the context is that of the first envelope, unescaped");
    require(oracle::is_utf8(*found), "the context is valid UTF-8");
  }
  return 0;
}
