#include "yix/json_text.hpp"

#include <optional>
#include <string>
#include <utility>

namespace yix {
namespace {

// Keeps the top-level value's type and, for an object, its members' types
// and string values; everything deeper is only read through.
class TopLevelReader final : public text::JsonEvents {
 public:
  [[nodiscard]] JsonTopLevel& top() noexcept { return top_; }

  bool scalar(JsonType type) override {
    value(type);
    return true;
  }
  bool string(std::string& value_text) override {
    if (JsonMember* member = value(JsonType::string)) member->text = std::move(value_text);
    return true;
  }
  bool key(std::string& name) override {
    if (depth_ == MEMBER_DEPTH) name_ = std::move(name);
    return true;
  }
  bool start(JsonType container) override {
    value(container);
    ++depth_;
    return true;
  }
  bool end() override {
    --depth_;
    return true;
  }

 private:
  // Depth counts the open containers: a top-level object's members are at 1.
  static constexpr std::size_t MEMBER_DEPTH = 1;

  // A value of `type` begins: the top-level one, or a member of the
  // top-level object, which replaces an earlier one of the same name.
  JsonMember* value(JsonType type) {
    if (depth_ == 0) top_.type = type;
    if (depth_ != MEMBER_DEPTH || top_.type != JsonType::object) return nullptr;
    JsonMember& member = top_.members[name_];
    member = JsonMember{type, {}};
    return &member;
  }

  std::size_t depth_ = 0;
  std::string name_;
  JsonTopLevel top_;
};

}  // namespace

const std::string* JsonTopLevel::string_member(std::string_view name) const {
  const auto member = members.find(name);
  if (member == members.end() || member->second.type != JsonType::string) return nullptr;
  return &member->second.text;
}

JsonTopLevel parse_json_text(std::string_view bytes) {
  TopLevelReader reader;
  // The reader's message says where and why ("... ill-formed UTF-8 byte").
  // Not only syntax: a number beyond a double's range is refused too.
  if (std::optional<std::string> error = text::read_json(bytes, reader)) {
    throw BadJsonText("not valid JSON: " + *error);
  }
  return std::move(reader.top());
}

}  // namespace yix
