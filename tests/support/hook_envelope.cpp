#include "support/hook_envelope.hpp"

#include <optional>
#include <utility>

#include "text/json.hpp"
#include "text/utf8.hpp"

namespace fixture {
namespace {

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

// What one line says at /hookSpecificOutput/hookEventName and
// /hookSpecificOutput/additionalContext, read as the parser goes instead of
// from a tree: a hook's line may be megabytes of nesting that no envelope
// needs, and a tree of it would cost many times the line's size. Only the
// two members are kept; the parser's own state is one bit per open
// container, and a line nested deeper than ENVELOPE_MAX_NESTING ends the
// parse as one that is not JSON. Where a key repeats, the last one counts, as
// in a parsed tree.
class EnvelopeMembers final : public text::JsonEvents {
 public:
  [[nodiscard]] bool is_envelope() const noexcept { return top_is_object_ && names_pre_tool_use_; }
  [[nodiscard]] std::optional<std::string>& additional_context() noexcept { return additional_context_; }

  bool scalar(text::JsonType) override {
    value_starts(false);
    return true;
  }

  bool string(std::string& value) override {
    if (depth_ == INNER_DEPTH && in_specific_output_) {
      if (member_ == Member::event_name) names_pre_tool_use_ = value == "PreToolUse";
      if (member_ == Member::additional_context) additional_context_ = std::move(value);
    } else {
      value_starts(false);
    }
    return true;
  }

  bool start(text::JsonType container) override {
    if (depth_ == ENVELOPE_MAX_NESTING) return false;
    const bool is_object = container == text::JsonType::object;
    if (depth_ == 0) top_is_object_ = is_object;
    value_starts(is_object);
    ++depth_;
    return true;
  }

  bool end() override {
    --depth_;
    if (depth_ == OUTER_DEPTH) in_specific_output_ = false;
    return true;
  }

  bool key(std::string& name) override {
    if (depth_ == OUTER_DEPTH) specific_output_key_ = name == "hookSpecificOutput";
    if (depth_ == INNER_DEPTH && in_specific_output_) {
      member_ = name == "hookEventName"       ? Member::event_name
                : name == "additionalContext" ? Member::additional_context
                                              : Member::other;
    }
    return true;
  }

 private:
  // Depth counts the open containers: the members of the top object are at
  // 1, those of hookSpecificOutput at 2.
  static constexpr std::size_t OUTER_DEPTH = 1;
  static constexpr std::size_t INNER_DEPTH = 2;
  enum class Member { other, event_name, additional_context };

  // A value other than a string begins at the current depth.
  void value_starts(bool is_object) {
    if (depth_ == OUTER_DEPTH && specific_output_key_) {
      // A (repeated) hookSpecificOutput replaces whatever an earlier one held.
      in_specific_output_ = is_object;
      names_pre_tool_use_ = false;
      additional_context_.reset();
    } else if (depth_ == INNER_DEPTH && in_specific_output_) {
      if (member_ == Member::event_name) names_pre_tool_use_ = false;
      if (member_ == Member::additional_context) additional_context_.reset();
    }
  }

  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  bool specific_output_key_ = false;
  bool in_specific_output_ = false;
  Member member_ = Member::other;
  bool names_pre_tool_use_ = false;
  std::optional<std::string> additional_context_;
};

// The line as one JSON value, read for the envelope's two members; none
// when it is not JSON. Only JSON white space may surround the value: the
// parser would also skip a leading byte-order mark, which the envelope
// format does not allow.
std::optional<EnvelopeMembers> read_line(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  EnvelopeMembers members;
  const std::optional<std::string> not_json = text::read_json(line, members);
  if (not_json) return std::nullopt;
  return members;
}

}  // namespace

Option<std::string> extract_additional_context(std::string_view stdout_text) {
  while (!stdout_text.empty()) {
    const std::size_t line_feed = stdout_text.find('\n');
    std::string_view line = stdout_text.substr(0, line_feed);
    stdout_text.remove_prefix(line_feed == std::string_view::npos ? stdout_text.size() : line_feed + 1);
    if (line_feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

    if (is_blank(line)) continue;
    std::optional<EnvelopeMembers> members = read_line(line);
    if (!members || !members->is_envelope()) continue;
    if (!members->additional_context()) return std::nullopt;
    return std::move(*members->additional_context());
  }
  return std::nullopt;
}

}  // namespace fixture
