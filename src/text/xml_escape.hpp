#pragma once
// Text made safe for XML 1.0, so that the JUnit report stays well-formed
// whatever a test's name, message or output holds.

#include <string>
#include <string_view>

namespace text {

// `text` as XML 1.0 character data or as the value of a double-quoted
// attribute:
//   & < > " '                 as &amp; &lt; &gt; &quot; &apos;
//   characters XML 1.0 forbids (C0 controls other than tab, line feed and
//   carriage return; U+FFFE, U+FFFF)  as visible escapes: \x1B, \u{FFFE}
//   bytes that are not UTF-8  as U+FFFD
// In an attribute, tab, line feed and carriage return become character
// references, since a parser would otherwise turn them into spaces; in
// character data the carriage return does, since a parser would drop it.
[[nodiscard]] std::string escape_xml_text(std::string_view text);
[[nodiscard]] std::string escape_xml_attribute(std::string_view text);

}  // namespace text
