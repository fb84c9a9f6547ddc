#pragma once
// What an XML 1.0 parser makes of escaped text: character data between tags,
// or the value of a double-quoted attribute. The fuzz target of the XML
// escaping judges its output with this, written from the XML 1.0 grammar
// (productions Char, CharData, AttValue, Reference) and its normalisation
// rules (sections 2.11 and 3.3.3).

#include <optional>
#include <string>
#include <string_view>

namespace oracle {

enum class XmlPlace { character_data, attribute_value };

// True for the characters XML 1.0 allows in a document (production Char).
[[nodiscard]] bool is_xml_char(char32_t code_point);

// The text a parser reports for `escaped` in `place`, or nothing when
// `escaped` is not well-formed there: bytes that are not UTF-8, a character
// outside Char, a raw '<', a '&' that does not begin a reference to one of
// the five predefined entities or to a Char, "]]>" in character data, a raw
// '"' in an attribute value.
[[nodiscard]] std::optional<std::string> parse_xml_char_data(std::string_view escaped, XmlPlace place);

}  // namespace oracle
