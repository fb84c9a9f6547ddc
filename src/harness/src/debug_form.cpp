#include "harness/debug_form.hpp"

#include <fmt/format.h>

namespace harness {

std::string debug_form(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      case '\0': quoted += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          quoted += fmt::format("\\u{{{:x}}}", byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0 &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
          // U+0080 to U+009F, the C1 controls, in their UTF-8 form.
          quoted += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[++i]));
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string debug_form(const std::optional<std::string>& text) {
  return text ? fmt::format("Some({})", debug_form(std::string_view(*text))) : std::string("None");
}

std::string debug_form(const std::system_error& error) {
  return fmt::format("{} (os error {})", error.what(), error.code().value());
}

}  // namespace harness
