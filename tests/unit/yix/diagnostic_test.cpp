// How outside bytes appear in a warning: one line, nothing a terminal would
// act on, readable text left as it is.

#include "yix/diagnostic.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_only/by_label.hpp"
#include "warning_check.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
// `shown` is the exact text expected for `bytes`. In it a doubled backslash stands for one printed
// backslash, so "\\x0A" is four visible characters and not a line feed.
struct PrintableCase {
  const char* label;
  std::string bytes;
  std::string shown;
};

class PrintableTest : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, EscapesEveryControlAndKeepsText) {
  EXPECT_EQ(yix::printable(GetParam().bytes), GetParam().shown);
}

// Bytes that form valid UTF-8 pass unchanged, while a lone 0xFF is escaped like a control. The
// last row sits just past the limit: of 401 bytes 400 are kept and "..." follows.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PrintableTest,
    testing::Values(PrintableCase{"plain", "/home/u/.qor: No such file", "/home/u/.qor: No such file"},
                    PrintableCase{"line_feed_and_tab", "a\nb\tc", "a\\x0Ab\\x09c"},
                    PrintableCase{"escape_sequence", "\x1B[31mred", "\\x1B[31mred"},
                    PrintableCase{"delete", "a\x7F", "a\\x7F"}, PrintableCase{"not_utf8", "9.\xFF", "9.\\xFF"},
                    PrintableCase{"utf8_text", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
                    PrintableCase{"cut_after_the_bound", std::string(401, 'a'), std::string(400, 'a') + "..."}),
    unit_test::ByLabel());

TEST(DiagnosticTest, WarningLineIsOneCleanLineWhateverItsParts) {
  // Both outside parts carry control bytes, so escaping only one of them would fail.
  const std::string line = yix::warning_line("hook-check", "what\n", "detail\r\n\x1B]0;title\x07");
  EXPECT_TRUE(yix_test::is_one_warning_line(line));
  EXPECT_TRUE(line.starts_with("yix hook-check: what\\x0A: detail")) << line;
}

}  // namespace
