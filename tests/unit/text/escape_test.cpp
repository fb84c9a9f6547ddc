// The one escaper under each of its policies, one input a row: what a
// terminal, a diagnostic line and a debug form show for the same bytes.
#include "text/escape.hpp"

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"

namespace escape_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

struct EscapeCase {
  const char* label;
  std::string bytes;
  std::string terminal;  // text::TERMINAL
  std::string one_line;  // text::ONE_LINE
  std::string debug;     // text::DEBUG
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, Terminal) { EXPECT_EQ(text::escape(GetParam().bytes, text::TERMINAL), GetParam().terminal); }
TEST_P(EscapeTest, OneLine) { EXPECT_EQ(text::escape(GetParam().bytes, text::ONE_LINE), GetParam().one_line); }
TEST_P(EscapeTest, Debug) { EXPECT_EQ(text::escape(GetParam().bytes, text::DEBUG), GetParam().debug); }

// The pieces of any policy join to the whole, cut where an escape ends.
TEST_P(EscapeTest, InPiecesJoinsToTheWhole) {
  for (const text::EscapePolicy* policy : {&text::TERMINAL, &text::ONE_LINE, &text::DEBUG}) {
    std::string joined;
    text::escape_in_pieces(GetParam().bytes, *policy, 1, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      joined += piece;
    });
    EXPECT_EQ(joined, text::escape(GetParam().bytes, *policy));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, EscapeTest, testing::Values(
    EscapeCase{"plain_text", "ok: caf\xC3\xA9 \xE2\x9C\x93",
               "ok: caf\xC3\xA9 \xE2\x9C\x93", "ok: caf\xC3\xA9 \xE2\x9C\x93", "ok: caf\xC3\xA9 \xE2\x9C\x93"},
    EscapeCase{"line_feed_and_tab", "a\tb\nc", "a\tb\nc", "a\\x09b\\x0Ac", "a\\tb\\nc"},
    EscapeCase{"carriage_return_and_nul", std::string("a\r\0b", 4), "a\\x0D\\x00b", "a\\x0D\\x00b", "a\\r\\0b"},
    EscapeCase{"quote_and_backslash", "a\"b\\c", "a\"b\\c", "a\"b\\c", "a\\\"b\\\\c"},
    EscapeCase{"escape_sequence", "\x1B[31m", "\\x1B[31m", "\\x1B[31m", "\\u{1b}[31m"},
    EscapeCase{"unit_separator", "\x1F", "\\x1F", "\\x1F", "\\u{1f}"},
    EscapeCase{"delete", "x\x7Fy", "x\\x7Fy", "x\\x7Fy", "x\\u{7f}y"},
    EscapeCase{"c1_csi", "\xC2\x9B" "31m", "\\u{9B}31m", "\\xC2\\x9B31m", "\\u{9b}31m"},
    EscapeCase{"c1_first_and_last", "\xC2\x80\xC2\x9F", "\\u{80}\\u{9F}", "\\xC2\\x80\\xC2\\x9F", "\\u{80}\\u{9f}"},
    EscapeCase{"c1_next_line", "a\xC2\x85z", "a\\u{85}z", "a\\xC2\\x85z", "a\\u{85}z"},
    EscapeCase{"nbsp_is_not_c1", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
    EscapeCase{"raw_c1_byte_is_not_utf8", "\x9B" "31m", "\xEF\xBF\xBD" "31m", "\\x9B31m", "\x9B" "31m"},
    EscapeCase{"truncated_sequence", "\xE2\x9C", "\xEF\xBF\xBD", "\\xE2\\x9C", "\xE2\x9C"},
    EscapeCase{"overlong_escape", "\xC0\x9B", "\xEF\xBF\xBD\xEF\xBF\xBD", "\\xC0\\x9B", "\xC0\x9B"},
    EscapeCase{"not_utf8", "9.\xFF", "9.\xEF\xBF\xBD", "9.\\xFF", "9.\xFF"}),
    unit_test::ByLabel());
// clang-format on

}  // namespace
}  // namespace escape_test
