/*
 * Decides whether a text is one JSON value by moving a single index over it, building nothing. The
 * loop in value() reads a scalar or an opening bracket, then closes containers or steps past a
 * comma, while the smaller matchers consume what they recognise and report success. When a string,
 * number or escape fails, the index may be left part-way, because such a failure ends the whole
 * recognition.
 */
#include "oracle/json_grammar.hpp"

#include <cstddef>
#include <vector>

#include "oracle/utf8_grammar.hpp"

namespace oracle {
namespace {

// A cursor over the text. Containers are tracked on an explicit stack, not by
// recursion, so deep nesting cannot exhaust the fuzzer's stack.
class Recognizer {
 public:
  explicit Recognizer(std::string_view text) : text_(text) {}

  bool text_is_one_value() {
    if (!value()) return false;
    skip_white_space();
    // Anything left over refuses the text: in "01" number() stops after the 0, so at_ is 1 while
    // the size is 2.
    return at_ == text_.size();
  }

 private:
  [[nodiscard]] bool at_end() const { return at_ >= text_.size(); }
  // The '\0' given at the end looks like a real NUL byte; scalar() can ignore the difference
  // because number() refuses both.
  [[nodiscard]] char peek() const { return at_end() ? '\0' : text_[at_]; }
  [[nodiscard]] bool is_digit() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

  bool take(char expected) {
    if (at_end() || peek() != expected) return false;
    ++at_;
    return true;
  }

  void skip_white_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool literal(std::string_view word) {
    // substr() shortens at the end of the text, so a cut-off word such as "tru" compares unequal.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool number() {
    take('-');
    if (!is_digit()) return false;
    if (!take('0')) {
      while (is_digit()) ++at_;
    }
    if (take('.')) {
      if (!is_digit()) return false;
      while (is_digit()) ++at_;
    }
    if (take('e') || take('E')) {
      // A minus is tried only when no plus was taken, so "1e+-2" fails the digit check below.
      if (!take('+')) take('-');
      if (!is_digit()) return false;
      while (is_digit()) ++at_;
    }
    return true;
  }

  // Four hexadecimal digits after \u, or -1.
  long hex_quad() {
    // at_ never passes the end, so this unsigned subtraction cannot wrap.
    if (text_.size() - at_ < 4) return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_ + i];
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return -1;
      }
      // For 00e9 the value goes 0, 0, 14, then 14 * 16 + 9 = 233.
      value = value * 16 + digit;
    }
    at_ += 4;
    return value;
  }

  bool escape() {
    if (at_end()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': return true;
      case 'u': break;
      default: return false;
    }
    const long unit = hex_quad();
    // Refuses both the -1 of hex_quad() and a low surrogate that comes first.
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit < 0xD800 || unit > 0xDBFF) return true;
    if (!literal("\\u")) return false;
    const long low = hex_quad();
    // A failed second quad gives -1, which this range refuses as well.
    return low >= 0xDC00 && low <= 0xDFFF;
  }

  bool string() {
    if (!take('"')) return false;
    while (!at_end()) {
      const auto byte = static_cast<unsigned char>(peek());
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte < 0x20) return false;
      if (byte == '\\') {
        ++at_;
        if (!escape()) return false;
        continue;
      }
      // Steps over whole characters, so ill-formed UTF-8 inside a string refuses the text.
      const std::size_t length = utf8_character_length(text_, at_);
      if (length == 0) return false;
      at_ += length;
    }
    return false;
  }

  bool scalar() {
    switch (peek()) {
      case '"': return string();
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return number();
    }
  }

  // A member's name and its colon, white space around them included.
  bool member_name() {
    skip_white_space();
    if (!string()) return false;
    skip_white_space();
    return take(':');
  }

  bool value() {
    std::vector<char> open;  // the closing bracket of each open container
    for (;;) {
      skip_white_space();
      bool complete = false;  // a whole value has just ended
      if (take('[')) {
        skip_white_space();
        // An empty container is recognised only right after its opening bracket. In "[1,]" the
        // bracket after the comma reaches scalar() instead and is refused.
        if (take(']')) {
          complete = true;
        } else {
          open.push_back(']');
        }
      } else if (take('{')) {
        skip_white_space();
        if (take('}')) {
          complete = true;
        } else {
          open.push_back('}');
          // The first name is read here and later ones after their comma, so each pass of the
          // outer loop starts where a value must stand.
          if (!member_name()) return false;
        }
      } else {
        if (!scalar()) return false;
        complete = true;
      }
      // After a value: close containers, or go on to the next element.
      while (complete) {
        if (open.empty()) return true;
        skip_white_space();
        // Only the innermost container's own bracket closes it, so "[1}" is refused. The loop then
        // runs again, since the closed container is itself a finished value.
        if (take(open.back())) {
          open.pop_back();
        } else if (take(',')) {
          if (open.back() == '}' && !member_name()) return false;
          complete = false;
        } else {
          return false;
        }
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool is_one_json_value(std::string_view text) { return Recognizer(text).text_is_one_value(); }

}  // namespace oracle
