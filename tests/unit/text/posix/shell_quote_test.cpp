// Words and printf formats for a POSIX sh command line: their exact
// spelling, and what bash, dash and zsh read back from them, for hostile
// bytes and for random ones.
#include "text/shell_quote.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "support/process/run_process.hpp"
#include "test_only/by_label.hpp"
#include "test_only/outer_bound.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

struct QuoteCase {
  const char* label;
  std::string bytes;
  std::string word;  // with the definitions it needs before it
  std::string format;
};

// The word for `bytes` in a command line of its own, after what defines it.
std::string defined_word(std::string_view bytes) {
  text::ShellWords words("w");
  std::string word = words.word(bytes);
  return words.definitions() + word;
}

class ShellQuoteTestOnPosix : public testing::TestWithParam<QuoteCase> {};

TEST_P(ShellQuoteTestOnPosix, HasTheDocumentedSpelling) {
  EXPECT_EQ(defined_word(GetParam().bytes), GetParam().word);
  EXPECT_EQ(text::printf_format(GetParam().bytes), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellQuoteTestOnPosix,
    testing::Values(QuoteCase{"plain_path_as_it_stands", "/b/bin/yix", "/b/bin/yix", "'/b/bin/yix'"},
                    QuoteCase{"empty", "", "''", "''"},
                    QuoteCase{"quotes_and_spaces", R"(it's "a b")", R"('it'\''s "a b"')", R"('it\047s "a b"')"},
                    QuoteCase{"backslash_and_percent", R"(\n 100%)", R"('\n 100%')", R"('\\n 100%%')"},
                    QuoteCase{"tilde_is_not_expanded", "~/a", "'~/a'", "'~/a'"},
                    QuoteCase{"line_end_and_tab", "a\nb\tc", R"(w1=$(printf 'a\012b\011c.') && w1=${w1%.} && "$w1")",
                              R"('a\012b\011c')"},
                    QuoteCase{"trailing_line_ends_kept", "a\n\n", R"(w1=$(printf 'a\012\012.') && w1=${w1%.} && "$w1")",
                              R"('a\012\012')"},
                    QuoteCase{"invalid_utf8_then_digit",
                              "\xFF"
                              "7",
                              R"(w1=$(printf '\3777.') && w1=${w1%.} && "$w1")", R"('\3777')"},
                    QuoteCase{"escape_sequence_and_nul_then_digit",
                              std::string("\x1B[31m\0"
                                          "7",
                                          7),
                              R"(w1=$(printf '\033[31m\0007.') && w1=${w1%.} && "$w1")", R"('\033[31m\0007')"},
                    QuoteCase{"leading_dash", "-v x", "'-v x'", R"('\055v x')"},
                    QuoteCase{"dollar_and_backquote", "$HOME `id`", "'$HOME `id`'", R"('$HOME `id`')"}),
    unit_test::ByLabel());

// The shells a pasted line meets: bash, Debian's /bin/sh (dash) and
// macOS's default shell (zsh).
const std::vector<std::string> SHELLS{"bash", "dash", "zsh"};

// What `shell` prints when it runs `script`.
std::string shell_output(const std::string& shell, const std::string& script) {
  const fixture::process::Command command{
      .program = shell, .search_path = true, .arguments = {"-c", script}, .environment = {"PATH=/usr/bin:/bin"}};
  const auto completed =
      fixture::process::run_process(command, "", {std::chrono::steady_clock::now() + unit_test::OUTER_BOUND});
  EXPECT_TRUE(WIFEXITED(completed.wait_status) && WEXITSTATUS(completed.wait_status) == 0)
      << shell << ": " << completed.wait_status << " " << completed.stderr_bytes;
  return completed.stdout_bytes;
}

std::vector<std::string> random_texts(bool with_nul) {
  std::mt19937 generator(23);  // NOLINT(bugprone-random-generator-seed): repeatable on purpose
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> byte(with_nul ? 0 : 1, 255);
  // Fixed first: quotes, the expansions, and a word that begins with `~`,
  // which an unquoted word would lose to the home directory.
  std::vector<std::string> texts{"it's \"quoted\"\n\xFF\xFE tail\\", "%s %% \\0 \\x41 $(id) `id` ${HOME}", "~/a",
                                 "~root"};
  for (int i = 0; i < 300; ++i) {
    std::string text(static_cast<std::size_t>(length(generator)), '\0');
    for (char& c : text) c = static_cast<char>(byte(generator));
    texts.push_back(std::move(text));
  }
  return texts;
}

// Whether each shell writes back each of `texts`, in order, through the
// command `writing` makes of it.
void expect_shells_write_back(const std::vector<std::string>& texts, std::string (*writing)(const std::string&)) {
  std::string script;
  std::string expected;
  for (const std::string& text : texts) {
    script += writing(text) + "\n";
    expected += text;
  }
  for (const std::string& shell : SHELLS) EXPECT_EQ(shell_output(shell, script), expected) << shell;
}

TEST(ShellQuoteTestOnPosix, EveryShellReadsEveryWordBackAsTheSameBytes) {
  expect_shells_write_back(random_texts(false), [](const std::string& text) {
    text::ShellWords words("w");
    const std::string word = words.word(text);
    return words.definitions() + "printf '%s' " + word;
  });
}

TEST(ShellQuoteTestOnPosix, PrintfWritesExactlyTheBytesOfItsFormatNulIncluded) {
  expect_shells_write_back(random_texts(true),
                           [](const std::string& text) { return "printf " + text::printf_format(text); });
}

}  // namespace
