#include "text/xml_escape.hpp"

#include "text/hex_escape.hpp"
#include "text/utf8.hpp"

namespace text {
namespace {

enum class XmlContext { text, attribute };

// Not one of text::escape's policies: XML 1.0 takes DEL and the C1 controls
// as characters, so a report keeps them as they came; only the C0 controls,
// which no XML 1.0 document may hold, become visible escapes.

void append_escaped_ascii(std::string& out, char c, XmlContext context) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    case '\r': out += "&#13;"; return;
    case '\n': out += context == XmlContext::attribute ? "&#10;" : "\n"; return;
    case '\t': out += context == XmlContext::attribute ? "&#9;" : "\t"; return;
    default: break;
  }
  if (static_cast<unsigned char>(c) < 0x20) {
    out += "\\x";
    append_hex(out, static_cast<unsigned char>(c), 2);
  } else {
    out += c;
  }
}

std::string escape(std::string_view text, XmlContext context) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t position = 0; position < text.size();) {
    const DecodedCharacter character = decode_utf8(text, position);
    if (!character.well_formed) {
      out += REPLACEMENT_CHARACTER;
    } else if (character.length == 1) {
      append_escaped_ascii(out, text[position], context);
    } else if (character.code_point == 0xFFFE || character.code_point == 0xFFFF) {
      out += "\\u{";
      append_hex(out, character.code_point, 4);
      out += '}';
    } else {
      out += text.substr(position, character.length);
    }
    position += character.length;
  }
  return out;
}

}  // namespace

std::string escape_xml_text(std::string_view text) { return escape(text, XmlContext::text); }

std::string escape_xml_attribute(std::string_view text) { return escape(text, XmlContext::attribute); }

}  // namespace text
