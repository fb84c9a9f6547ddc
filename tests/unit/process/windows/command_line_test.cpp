// The command line a child is started with splits back into exactly the
// words given, as the system's own parser (CommandLineToArgvW) reads it; the
// C runtime's reading of it is checked end to end in
// run_process_windows_test.cpp.

#include "support/process/windows/command_line.hpp"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/windows/wide_text.hpp"
#include "test_only/by_label.hpp"

namespace command_line_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

// The words CommandLineToArgvW reads from `line`, the program's first.
std::vector<std::string> split(const std::wstring& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> split_words;
  if (words == nullptr) return split_words;
  for (int i = 0; i < count; ++i) split_words.push_back(os::to_utf8(words[i]));
  LocalFree(static_cast<HLOCAL>(words));
  return split_words;
}

struct QuotingCase {
  const char* label;
  std::vector<std::string> arguments;
};

class CommandLineQuoting : public testing::TestWithParam<QuotingCase> {};

TEST_P(CommandLineQuoting, SplitsBackIntoTheWordsGiven) {
  const std::string program = "C:\\dir with space\\pr\xC3\xB6gram.exe";
  const std::wstring line = fixture::process::windows::command_line(program, GetParam().arguments);
  std::vector<std::string> expected{program};
  expected.insert(expected.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  EXPECT_EQ(split(line), expected) << os::to_utf8(line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineQuoting,
    testing::Values(QuotingCase{"none", {}}, QuotingCase{"plain_words", {"hook-check", "--flag=1"}},
                    QuotingCase{"empty_argument", {"", "after-empty", ""}},
                    QuotingCase{"spaces_and_tabs", {"two words", "tab\there", " leading", "trailing "}},
                    QuotingCase{"quotes", {"say \"hi\"", "\"", "\"\"", "a\"b"}},
                    QuotingCase{"backslashes_alone", {"C:\\path\\to\\", "\\\\server\\share", "\\"}},
                    QuotingCase{"backslashes_before_quotes", {"\\\"", "a\\\\\"b", "end\\\\", "x \\"}},
                    QuotingCase{"non_ascii", {"\xC3\xBC\x6E\xC3\xAF", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80"}}),
    unit_test::ByLabel());

TEST(QuotedArgument, LeavesAPlainWordAsItIs) {
  EXPECT_EQ(fixture::process::windows::quoted_argument(L"plain\\path"), L"plain\\path");
  EXPECT_EQ(fixture::process::windows::quoted_argument(L""), L"\"\"");
  EXPECT_EQ(fixture::process::windows::quoted_argument(L"a b\\"), L"\"a b\\\\\"");
}

}  // namespace
}  // namespace command_line_test
