/*
 * Judges a document in two passes and returns the first problem as text. The first pass looks at
 * bytes alone; the second walks the text once from left to right, switching between tags and the
 * text between them. Both kinds of step share one position and a stack of open element names,
 * which shows whether closing tags match and whether text lies outside the root.
 */
#include "test_only/xml_well_formed.hpp"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

namespace harness_test {
namespace {

// Leaves out the surrogates (0xD800 to 0xDFFF), 0xFFFE and 0xFFFF. Serves both raw control bytes
// and the numbers in character references.
bool allowed_code_point(unsigned long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters: UTF-8 throughout (nlohmann's strict dump is an independent
// judge of that) and none that XML 1.0 forbids.
std::string character_problem(std::string_view document) {
  try {
    (void)nlohmann::json(std::string(document)).dump();
  } catch (const nlohmann::json::exception&) {
    return "not valid UTF-8";
  }
  for (std::size_t i = 0; i < document.size(); ++i) {
    // Unsigned, because a negative char from a multi-byte sequence would pass for a control
    // character below.
    const auto byte = static_cast<unsigned char>(document[i]);
    if (byte < 0x20 && !allowed_code_point(byte)) return fmt::format("control character {:#x} at {}", byte, i);
    // U+FFFE is EF BF BE in UTF-8 and U+FFFF is EF BF BF. Encoded surrogates need no check here,
    // since the strict dump has already refused them.
    if (byte == 0xEF && document.substr(i + 1, 1) == "\xBF" && i + 2 < document.size() &&
        (document[i + 2] == '\xBE' || document[i + 2] == '\xBF')) {
      return fmt::format("U+FFFE or U+FFFF at {}", i);
    }
  }
  return {};
}

// Its names are views into the document, which must outlive it. Good for one parse() only, since
// the position and the stack are not reset.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::string parse() {
    // The declaration is skipped, not checked, and is accepted only at the very start: later, its
    // '?' fails as a bad tag name.
    if (text_.substr(0, 5) == "<?xml") {
      const auto end = text_.find("?>");
      if (end == std::string_view::npos) return "unterminated declaration";
      pos_ = end + 2;
    }
    int roots = 0;
    while (pos_ < text_.size()) {
      if (text_[pos_] == '<') {
        if (auto problem = tag(roots); !problem.empty()) return problem;
      } else if (auto problem = character_data(); !problem.empty()) {
        return problem;
      }
    }
    if (!open_.empty()) return fmt::format("element <{}> is not closed", open_.back());
    return roots == 1 ? "" : fmt::format("{} root elements", roots);
  }

 private:
  std::string tag(int& roots) {
    ++pos_;
    const bool closing = pos_ < text_.size() && text_[pos_] == '/';
    if (closing) ++pos_;
    const std::string_view element = name();
    if (element.empty()) return fmt::format("bad tag name at {}", pos_);
    if (closing) {
      skip_space();
      if (open_.empty() || open_.back() != element || !expect('>')) {
        return fmt::format("mismatched </{}> at {}", element, pos_);
      }
      open_.pop_back();
      return {};
    }
    // An element that starts with nothing open is a root, so <a/><b/> counts 2 and parse() refuses
    // it.
    if (open_.empty()) ++roots;
    for (;;) {
      const bool spaced = skip_space();
      if (expect('>')) {
        open_.push_back(element);
        return {};
      }
      // Never pushed, since no closing tag will come to pop it.
      if (text_.substr(pos_, 2) == "/>") {
        pos_ += 2;
        return {};
      }
      const std::string_view attribute = name();
      // Space must precede each attribute: in <a b="1"c="2"> the loop reaches c with `spaced`
      // false.
      if (!spaced || attribute.empty() || !expect('=') || !expect('"')) {
        return fmt::format("bad attribute in <{}> at {}", element, pos_);
      }
      const auto end = text_.find('"', pos_);
      if (end == std::string_view::npos) return "unterminated attribute value";
      const std::string_view value = text_.substr(pos_, end - pos_);
      if (value.find('<') != std::string_view::npos) return fmt::format("'<' in attribute {}", attribute);
      if (auto problem = references(value); !problem.empty()) return problem;
      pos_ = end + 1;
    }
  }

  std::string character_data() {
    const auto end = std::min(text_.find('<', pos_), text_.size());
    const std::string_view data = text_.substr(pos_, end - pos_);
    // Only white space may stand before or after the root.
    if (open_.empty() && data.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      return "text outside the root element";
    }
    if (data.find("]]>") != std::string_view::npos) return "']]>' in character data";
    pos_ = end;
    return references(data);
  }

  static std::string references(std::string_view data) {
    for (auto amp = data.find('&'); amp != std::string_view::npos; amp = data.find('&', amp + 1)) {
      const auto semicolon = data.find(';', amp);
      if (semicolon == std::string_view::npos) return "unterminated reference";
      const std::string_view ref = data.substr(amp + 1, semicolon - amp - 1);
      if (ref == "lt" || ref == "gt" || ref == "amp" || ref == "quot" || ref == "apos") continue;
      unsigned long code = 0;
      const bool hex = ref.substr(0, 2) == "#x";
      // Drops "#x" or "#": &#x41; leaves "41", read in base 16 as 65, the same as &#65;.
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // from_chars stops at the first character that is no digit, so comparing `end` refuses
      // &#65a;. A number too large sets `error`, and &#0; fails as a forbidden code point.
      if (ref.empty() || ref[0] != '#' || digits.empty() || error != std::errc() ||
          end != digits.data() + digits.size() || !allowed_code_point(code)) {
        return fmt::format("bad reference &{};", ref);
      }
    }
    return {};
  }

  std::string_view name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' ||
                                   text_[pos_] == '-' || text_[pos_] == ':' || (text_[pos_] == '.' && pos_ > start))) {
      ++pos_;
    }
    // A leading digit gives an empty name, which callers report as an error; the position has
    // already moved past it.
    if (pos_ > start && std::isdigit(static_cast<unsigned char>(text_[start]))) return {};
    return text_.substr(start, pos_ - start);
  }

  bool skip_space() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) ++pos_;
    return pos_ > start;
  }

  // Consumes the character only on a match, so a failed try leaves the position for the next one.
  bool expect(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // Innermost element last, the only one that a closing tag may name.
  std::vector<std::string_view> open_;
};

}  // namespace

std::string xml_problem(std::string_view document) {
  if (auto problem = character_problem(document); !problem.empty()) return problem;
  return Parser(document).parse();
}

}  // namespace harness_test
