// The JUnit report's escaping, case by case, and the well-formedness checker
// the report tests rely on.
#include "text/xml_escape.hpp"

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"
#include "test_only/xml_well_formed.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using text::escape_xml_attribute;
using text::escape_xml_text;

// The two expected forms differ only where an attribute needs more than text does, as with line
// feeds and tabs.
struct EscapeCase {
  const char* label;
  std::string input;
  std::string as_text;
  std::string as_attribute;
};

class XmlEscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscapeTest, EscapesAsTextAndAsAttribute) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(escape_xml_text(c.input), c.as_text);
  EXPECT_EQ(escape_xml_attribute(c.input), c.as_attribute);
  // Whatever went in, the result is fit for both places.
  EXPECT_EQ(
      harness_test::xml_problem("<r a=\"" + escape_xml_attribute(c.input) + "\">" + escape_xml_text(c.input) + "</r>"),
      "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEscapeTest,
    testing::Values(
        EscapeCase{"plain", "plain text", "plain text", "plain text"},
        EscapeCase{"markup", "<a & 'b' \"c\">", "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;",
                   "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;"},
        EscapeCase{"cdata_end", "x]]>y", "x]]&gt;y", "x]]&gt;y"},
        EscapeCase{"esc_of_colour_codes", "\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        EscapeCase{"nul_and_other_c0", std::string("a\0b\x01\x1f", 5), "a\\x00b\\x01\\x1F", "a\\x00b\\x01\\x1F"},
        EscapeCase{"line_ends_and_tab", "a\nb\tc\rd", "a\nb\tc&#13;d", "a&#10;b&#9;c&#13;d"},
        EscapeCase{"del_and_c1_are_legal", "\x7f\xc2\x85", "\x7f\xc2\x85", "\x7f\xc2\x85"},
        EscapeCase{"multibyte_kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                   "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        EscapeCase{"noncharacters_fffe_ffff", "\xef\xbf\xbe\xef\xbf\xbf", "\\u{FFFE}\\u{FFFF}", "\\u{FFFE}\\u{FFFF}"},
        EscapeCase{"stray_continuation", "a\x80z", "a\xef\xbf\xbdz", "a\xef\xbf\xbdz"},
        EscapeCase{"invalid_lead", "\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd"},
        EscapeCase{"truncated_sequence_is_one_maximal_subpart", "\xe2\x82", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        EscapeCase{"overlong_slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd"},
        EscapeCase{"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
                   "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        EscapeCase{"above_10ffff", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
                   "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}),
    unit_test::ByLabel());

// The document is a C string and so ends at its first NUL; a fault made of a NUL byte cannot be
// listed here.
struct CheckerCase {
  const char* label;
  const char* document;
};

class XmlCheckerRejectsTest : public testing::TestWithParam<CheckerCase> {};

// The checker must catch each fault the escaping guards against, or the
// report tests that lean on it would prove nothing.
TEST_P(XmlCheckerRejectsTest, FindsAProblem) { EXPECT_NE(harness_test::xml_problem(GetParam().document), ""); }

// Each document holds a fault that the rest of it does not excuse. `&#27;` is well spelled but
// names a character XML 1.0 does not allow, and in `a="x"y"` the value ends after x, leaving `y"`
// as junk in the tag.
INSTANTIATE_TEST_SUITE_P(
    Faults, XmlCheckerRejectsTest,
    testing::Values(CheckerCase{"raw_esc", "<r>\x1b[31m</r>"}, CheckerCase{"raw_less_than", "<r>a < b</r>"},
                    CheckerCase{"bare_ampersand", "<r>a & b</r>"}, CheckerCase{"cdata_end", "<r>]]></r>"},
                    CheckerCase{"invalid_utf8", "<r>\xff</r>"}, CheckerCase{"mismatched", "<r><a></r></a>"},
                    CheckerCase{"quote_in_attribute", "<r a=\"x\"y\"/>"}, CheckerCase{"unclosed", "<r><a></r>"},
                    CheckerCase{"forbidden_reference", "<r>&#27;</r>"}, CheckerCase{"two_roots", "<r/><r/>"}),
    unit_test::ByLabel());

}  // namespace
