// The built yix's command line: help and version as users of CLI11- and
// clap-style tools expect them, unknown arguments of hook-check warned about
// and ignored (a later host may pass more), and exit status 2 for a command
// line that cannot be understood at all.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_util.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "warning_check.hpp"
#include "yix/names.hpp"
#include "yix_run.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
using yix_test::ChildResult;

// Each call has a fresh home without a recorded version, so a hook-check run here is a first run
// and is expected to show the primer, whatever ran before it. An empty `input` gives the child an
// end of input at once.
ChildResult run_yix(const std::vector<std::string>& arguments, const std::string& input = "") {
  const fixture::TempDir home;
  std::vector<std::string> argv = {yix_test::yix_binary().string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  yix_test::ChildStreams streams;
  streams.input = input;
  return yix_test::run_child(argv, yix_test::hook_environment(home.path()), streams);
}

// What standard error must look like: empty, a single warning line, or a usage error, which starts
// with "yix: " and carries the usage line and a pointer to yix --help.
enum class Err { none, one_warning, usage };

// One command line and everything its run must show; the texts are parts to be found, not whole
// outputs.
struct CommandLineCase {
  const char* label;
  std::vector<std::string> arguments;
  int exit_code;
  const char* stdout_part;  // "" when stdout must stay empty
  Err err;
  // Looked for whatever `err` is; "" is found in any text, so it adds no demand in the rows that
  // expect no message.
  const char* stderr_part;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ExitsAndPrintsAsDocumented) {
  const CommandLineCase& line = GetParam();
  // Every row gets a valid record on standard input, even those that end without reading it;
  // run_child copes with a child that leaves its input unread.
  const ChildResult run = run_yix(line.arguments, std::string(yix_test::MAIN_RECORD));
  EXPECT_TRUE(run.exited_with(line.exit_code)) << run.status_text() << ": " << run.err;
  // Needs a check of its own, because find("") succeeds on any output and would let unwanted text
  // through.
  if (*line.stdout_part == '\0') {
    EXPECT_EQ(run.out, "");
  } else {
    EXPECT_NE(run.out.find(line.stdout_part), std::string::npos) << run.out;
  }
  switch (line.err) {
    case Err::none: EXPECT_EQ(run.err, ""); break;
    case Err::one_warning: EXPECT_TRUE(yix_test::is_one_warning_line(run.err)); break;
    case Err::usage:
      EXPECT_TRUE(run.err.starts_with("yix: ")) << run.err;
      EXPECT_NE(run.err.find("Usage: yix"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("yix --help"), std::string::npos) << run.err;
      break;
  }
  EXPECT_NE(run.err.find(line.stderr_part), std::string::npos) << run.err;
}

// Position decides what an option means: --version before an unknown subcommand still prints the
// version, while -V after hook-check is just an unknown argument that is warned about. The
// extra_option row passes a real escape byte and expects it back as the four characters \x1B, so
// that the warning cannot change the terminal's colours. "yix 0." leaves the rest of the version
// open, so a new minor version does not break the rows.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        CommandLineCase{"long_help", {"--help"}, 0, "Usage: yix [OPTIONS] SUBCOMMAND\n", Err::none, ""},
        CommandLineCase{"short_help", {"-h"}, 0, "Usage: yix [OPTIONS] SUBCOMMAND\n", Err::none, ""},
        CommandLineCase{"help_subcommand", {"help"}, 0, "Usage: yix [OPTIONS] SUBCOMMAND\n", Err::none, ""},
        CommandLineCase{"help_of_hook_check", {"help", "hook-check"}, 0, "Usage: yix hook-check", Err::none, ""},
        CommandLineCase{"hook_check_help", {"hook-check", "--help"}, 0, "Usage: yix hook-check", Err::none, ""},
        CommandLineCase{"long_version", {"--version"}, 0, "yix 0.", Err::none, ""},
        CommandLineCase{"short_version", {"-V"}, 0, "yix 0.", Err::none, ""},
        CommandLineCase{"extra_argument",
                        {"hook-check", "extra-arg"},
                        0,
                        "<qor-primer>",
                        Err::one_warning,
                        "ignoring unknown arguments: extra-arg"},
        CommandLineCase{"extra_option",
                        {"hook-check", "--bogus", "\x1B[31m"},
                        0,
                        "<qor-primer>",
                        Err::one_warning,
                        "--bogus \\x1B[31m"},
        CommandLineCase{"no_subcommand", {}, 2, "", Err::usage, "a subcommand is required"},
        CommandLineCase{"unknown_subcommand", {"hook-chek"}, 2, "", Err::usage, "hook-chek"},
        CommandLineCase{"unknown_subcommand_listed_with_the_real_ones",
                        {"bogus"},
                        2,
                        "",
                        Err::usage,
                        "yix: unknown subcommand \"bogus\"; the subcommands are hook-check and help\n"},
        CommandLineCase{"help_of_help", {"help", "help"}, 0, "Usage: yix help [SUBCOMMAND]", Err::none, ""},
        CommandLineCase{"help_before_the_subcommand", {"-h", "hook-check"}, 0, "Usage: yix hook-check", Err::none, ""},
        CommandLineCase{"version_wins", {"--version", "bogus"}, 0, "yix 0.", Err::none, ""},
        CommandLineCase{"version_after_hook_check_is_its_argument",
                        {"hook-check", "-V"},
                        0,
                        "<qor-primer>",
                        Err::one_warning,
                        "ignoring unknown arguments: -V"},
        CommandLineCase{"help_of_two_subcommands", {"help", "help", "hook-check"}, 2, "", Err::usage, "at most one"},
        CommandLineCase{"unknown_short_option", {"-x"}, 2, "", Err::usage, "unknown option -x"},
        CommandLineCase{"unknown_option", {"--bogus", "hook-check"}, 2, "", Err::usage, "--bogus"},
        CommandLineCase{"help_of_an_unknown_subcommand",
                        {"help", "bogus"},
                        2,
                        "",
                        Err::usage,
                        "help: unknown subcommand \"bogus\"; the subcommands are hook-check and help"}),
    unit_test::ByLabel());

// The usage line a usage error shows is the help's own.
TEST(UsageLineTest, IsTheSameInAUsageErrorAndInTheHelp) {
  const ChildResult help = run_yix({"--help"});
  const ChildResult error = run_yix({"bogus"});
  ASSERT_TRUE(help.exited_with(0)) << help.status_text();
  ASSERT_TRUE(error.exited_with(2)) << error.status_text();
  const auto usage_line = [](const std::string& text) {
    const std::size_t start = text.find("Usage: ");
    // The line feed is left out. Without one, find returns npos and the length becomes larger than
    // the text, so substr takes all that remains.
    return start == std::string::npos ? std::string("(none)") : text.substr(start, text.find('\n', start) - start);
  };
  // Pinned to a literal first: otherwise two outputs that both lack the line would compare equal
  // as "(none)".
  EXPECT_EQ(usage_line(help.out), "Usage: yix [OPTIONS] SUBCOMMAND");
  EXPECT_EQ(usage_line(error.err), usage_line(help.out));
}

// Every form of help says what a user needs without the source at hand, in
// lines that fit an 80-column terminal.
struct HelpCase {
  const char* label;
  std::vector<std::string> arguments;
  // The file in the golden directory that holds the whole text, with
  // @VERSION@ for the version of the build.
  const char* golden;
};

// Both tests below run once for each way of asking for help.
class HelpTextTest : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpTextTest, FitsEightyColumnsAndNamesFilesVariablesStreamsAndExitStatuses) {
  const ChildResult run = run_yix(GetParam().arguments);
  ASSERT_TRUE(run.exited_with(0)) << run.status_text();
  std::istringstream lines(run.out);
  // size() counts bytes, so a character outside ASCII counts as more than one column, and the
  // limit is never looser than 80 columns. getline has already taken off the line feed.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80U) << line;
  for (const char* term : {"last-seen-version.json", "QOR_HOME", "HOME", "QOR_OVERRIDE_PKG_VERSION", "YIX_ECHO_COMMUNE",
                           "standard input", "standard output", "standard error", "Exit status:", "  0  hook-check",
                           "  2  ", "differs from the recorded one"}) {
    EXPECT_NE(run.out.find(term), std::string::npos) << term << " missing from:\n" << run.out;
  }
}

// Byte for byte, so that the columns of every list stay where they are: a
// description one column off in one section shows.
TEST_P(HelpTextTest, IsItsGoldenText) {
  const std::filesystem::path file = std::filesystem::path(QOR_YIX_GOLDEN_DIR) / GetParam().golden;
  // A file that cannot be read becomes empty text, so the assertion below reports it by name
  // instead of a long mismatch at the end.
  std::string golden = yix_test::read_bytes(file).value_or("");
  ASSERT_FALSE(golden.empty()) << "cannot read " << file;
  const ChildResult version = run_yix({"--version"});
  // Guards the arithmetic below: text that passes has at least five bytes, so size() - 5 cannot
  // wrap around.
  ASSERT_TRUE(version.out.starts_with("yix ") && version.out.ends_with("\n")) << version.out;
  const std::string placeholder = "@VERSION@";
  const std::size_t at = golden.find(placeholder);
  // Each golden text has to contain the placeholder; replace would throw on npos.
  ASSERT_NE(at, std::string::npos) << file;
  // Drops the four bytes of "yix " and the final line feed: "yix 0.1.0\n" has 10 bytes, and
  // substr(4, 5) gives "0.1.0". Only the first placeholder is replaced, so a second one would stay
  // in the text and fail the comparison.
  golden.replace(at, placeholder.size(), version.out.substr(4, version.out.size() - 5));
  // The golden text names the user's home as the POSIX systems do; on
  // Windows it is USERPROFILE, in the same column.
  if (std::string_view(yix::USER_HOME_VARIABLE) != "HOME") {
    // The second pair is 13 characters wide on both sides, so the descriptions after it keep their
    // column. Padding added to one side has to be matched on the other.
    for (const auto& [posix, windows] : {std::pair<std::string, std::string>{"$HOME/", "$USERPROFILE/"},
                                         std::pair<std::string, std::string>{"  HOME       ", "  USERPROFILE"}}) {
      // The search resumes at the replacement itself. That ends only because neither Windows text
      // contains the POSIX text it replaces; a new pair must keep to this.
      for (std::size_t found = golden.find(posix); found != std::string::npos; found = golden.find(posix, found)) {
        golden.replace(found, posix.size(), windows);
      }
    }
  }

  const ChildResult run = run_yix(GetParam().arguments);
  ASSERT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, golden) << "the help differs from " << file
                             << "; if it changed on purpose, put the new text there";
}

// Two forms share each golden file, so --help and help must print the same bytes, as must both
// ways of asking about hook-check.
INSTANTIATE_TEST_SUITE_P(Forms, HelpTextTest,
                         testing::Values(HelpCase{"long_help", {"--help"}, "help.txt"},
                                         HelpCase{"help_subcommand", {"help"}, "help.txt"},
                                         HelpCase{"hook_check_help", {"hook-check", "--help"}, "help_hook-check.txt"},
                                         HelpCase{"help_of_hook_check", {"help", "hook-check"}, "help_hook-check.txt"}),
                         unit_test::ByLabel());

}  // namespace
