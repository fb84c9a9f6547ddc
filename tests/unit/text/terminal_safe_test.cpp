// What a terminal may receive from a test's output: no control character but
// line feed and tab, no escape sequence, nothing but valid UTF-8.
#include "text/terminal_safe.hpp"

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"
#include "text/utf8.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

struct SafeCase {
  const char* label;
  std::string bytes;
  std::string shown;
};

class TerminalSafeTest : public testing::TestWithParam<SafeCase> {};

TEST_P(TerminalSafeTest, ShowsControlsAsEscapes) { EXPECT_EQ(text::terminal_safe(GetParam().bytes), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSafeTest,
    testing::Values(SafeCase{"plain_text_unchanged", "ok: caf\xC3\xA9 \xE2\x9C\x93", "ok: caf\xC3\xA9 \xE2\x9C\x93"},
                    SafeCase{"line_feed_and_tab_kept", "a\tb\nc", "a\tb\nc"},
                    SafeCase{"csi_colour", "\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
                    SafeCase{"osc_retitle", "\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
                    SafeCase{"carriage_return", "100%\r", "100%\\x0D"},
                    SafeCase{"nul_and_unit_separator", std::string("a\0b\x1F", 4), "a\\x00b\\x1F"},
                    SafeCase{"delete", "x\x7Fy", "x\\x7Fy"}, SafeCase{"nbsp_is_not_c1", "\xC2\xA0", "\xC2\xA0"},
                    SafeCase{"raw_c1_byte_is_not_utf8",
                             "\x9B"
                             "31m",
                             "\xEF\xBF\xBD"
                             "31m"},
                    SafeCase{"truncated_sequence", "\xE2\x9C", "\xEF\xBF\xBD"},
                    SafeCase{"overlong_escape", "\xC0\x9B", "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    unit_test::ByLabel());

TEST(TerminalSafeTest, EveryByteComesOutSafe) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  for (int lead = 0xC2; lead <= 0xC3; ++lead) {
    for (int next = 0x80; next < 0xC0; ++next) all += {static_cast<char>(lead), static_cast<char>(next)};
  }
  const std::string shown = text::terminal_safe(all);
  EXPECT_TRUE(text::is_valid_utf8(shown));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    EXPECT_FALSE((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) << "control byte at " << i;
    if (byte == 0xC2 && i + 1 < shown.size()) {
      EXPECT_FALSE(static_cast<unsigned char>(shown[i + 1]) < 0xA0) << "C1 control at " << i;
    }
  }
}

// Pieces cut wherever a character ends give, joined, what the whole does:
// over several pieces' worth of every kind of byte, a character split at no
// piece's end.
TEST(TerminalSafeTest, InPiecesJoinsToTheWholeInBoundedPieces) {
  std::string bytes;
  for (int round = 0; bytes.size() < (std::size_t{300} << 10); ++round) {
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>((byte * 7 + round) % 256);
    bytes += "\xE2\x9C\x93 \xF0\x9F\x98\x80 \xC2\x9B";
  }
  std::string joined;
  std::size_t pieces = 0;
  text::terminal_safe_in_pieces(bytes, [&](std::string_view piece) {
    EXPECT_LE(piece.size(), (std::size_t{64} << 10) + 16);
    joined += piece;
    ++pieces;
  });
  EXPECT_EQ(joined, text::terminal_safe(bytes));
  EXPECT_GT(pieces, 4u);
}

}  // namespace
