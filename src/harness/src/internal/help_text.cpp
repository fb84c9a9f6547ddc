// --help: every option of the table, by section, with its default, its
// variable and its alias, then the variables of test engines and the exit
// statuses.
#include "internal/help_text.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "internal/option_table.hpp"
#include "text/help_columns.hpp"

namespace harness::internal {

namespace {

// Builds the text in a fixed order: help, choices, default, alias. For --color this gives "When to
// colour the report (see NO_COLOR below): auto, always or never (default: auto)".
std::string option_description(const OptionSpec& option) {
  std::string text(option.help);
  // The one choice of -Z, "unstable-options", is also its value name, which the synopsis already
  // shows, so it is not listed a second time.
  const bool choices_are_the_value = option.choices.size() == 1 && option.choices.front() == option.value_name;
  if (!option.choices.empty() && !choices_are_the_value) text += fmt::format(": {}", or_list(option.choices));
  if (!option.variable.empty()) {
    // An option with a variable needs a default text too, or the sentence would end in a bare
    // "else". --test-threads gives "(default: QOR_TEST_THREADS, else the number of processors)".
    text += fmt::format(" (default: {}, else {})", option.variable, option.default_text);
  } else if (!option.default_text.empty()) {
    text += fmt::format(" (default: {})", option.default_text);
  }
  if (!option.alias.empty()) text += fmt::format(" (also --{})", option.alias);
  return text;
}

// The order here is the order of the sections in --help. A section without an entry here would
// have its options left out of the help.
constexpr std::array<std::pair<OptionSection, std::string_view>, 5> SECTION_TITLES = {{
    {OptionSection::selection, "Selection:"},
    {OptionSection::running, "Running:"},
    {OptionSection::report, "Report:"},
    {OptionSection::compatibility, "Accepted for tools that drive libtest-style programs:"},
    {OptionSection::other, ""},
}};

}  // namespace

std::string usage_line(std::string_view program) { return fmt::format("Usage: {} [OPTIONS] [FILTER...]", program); }

std::string usage_text(std::string_view program) {
  std::string text = usage_line(program);
  text += "\n\nRuns the tests of this program and reports their outcomes.\n";
  for (const auto& [section, title] : SECTION_TITLES) {
    text += '\n';
    if (!title.empty()) {
      text += title;
      text += '\n';
    }
    // Filters are positional and have no entry in the option table, so their line is written by
    // hand at the head of this section.
    if (section == OptionSection::selection) {
      text::append_help_entry(text, "FILTER...", "Run the tests whose names contain any FILTER (default: every test)");
    }
    // The whole table is scanned once per section, so entries of one section need not stand
    // together. --exclude-should-panic stands among the selection options in the table but is
    // printed with the compatibility ones.
    for (const OptionSpec& option : option_table()) {
      if (option.section == section) text::append_help_entry(text, option_synopsis(option), option_description(option));
    }
  }
  text += "\nEnvironment:\n";
  for (const OptionSpec& option : option_table()) {
    if (!option.variable.empty()) {
      // An option with a variable must also have a long name and a value name for this sentence to
      // read well: "The N of --test-threads, when the option is not given".
      text::append_help_entry(
          text, option.variable,
          fmt::format("The {} of --{}, when the option is not given", option.value_name, option.long_name));
    }
  }
  // From here on the variables belong to no entry of the table, so these texts must be kept in
  // step by hand with the code that reads them.
  text::append_help_entry(text, "TEST_TOTAL_SHARDS, TEST_SHARD_INDEX",
                          "Run one shard, as --shard-count and --shard-index do (also GTEST_TOTAL_SHARDS and "
                          "GTEST_SHARD_INDEX); TEST_SHARD_STATUS_FILE and GTEST_SHARD_STATUS_FILE are created to "
                          "say so");
  text::append_help_entry(text, "XML_OUTPUT_FILE", "Write the JUnit report there too");
  text::append_help_entry(text, "TESTBRIDGE_TEST_ONLY", "A FILTER, when the command line gives none");
  text::append_help_entry(text, "TEST_PREMATURE_EXIT_FILE",
                          "Created at the start and removed at the end of a run that was not killed");
  text::append_help_entry(
      text, "NO_COLOR, CLICOLOR_FORCE, TERM",
      "Under --color auto the report is coloured when standard output is a terminal, unless NO_COLOR "
      "is set or TERM is dumb; CLICOLOR_FORCE colours it even when it is not");
  text += R"(
Exit status:
  0    no selected test failed (also for --list and --help)
  101  a test failed, or the command line, an environment variable or a
       report could not be used
  On SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
  SIGPROF or SIGXCPU the run stops, closes its reports and ends by the same
  signal; a second signal ends it at once.
)";
  return text;
}

}  // namespace harness::internal
