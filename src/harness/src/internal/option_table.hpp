#pragma once
// The harness's options, each declared once: its names, its value, its
// place and text in --help, the variable that stands in for it and how its
// value is recorded. The parser (command_line.cpp), the suggestions for a
// mistyped name (suggestion.cpp) and --help (help_text.cpp) all read this
// one table.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/command_line.hpp"

namespace harness::internal {

// How an option shows in --help: the part of the usage it belongs to.
enum class OptionSection { selection, running, report, compatibility, other };

// What the options have said so far: the Options they set directly, and
// what only the parser's last checks turn into Options. Plain flags point
// into either.
struct ParseState : Options {
  bool quiet = false;
  bool format_given = false;
  bool ignored_only = false;
  bool include_ignored = false;
  bool bench = false;
  bool test = false;
  bool help = false;
};

struct OptionSpec;

// An option's apply: records the option in `state`. `value` is empty for a
// flag; `source` is who gave it, as messages name it: "--test-threads", or
// the variable that stands in for the option. Returns the reason a value is
// refused, without "error: ", or nothing.
using ApplyOption = std::optional<std::string> (*)(ParseState& state, const OptionSpec& option, std::string_view value,
                                                   std::string_view source);

// The apply of a plain flag: sets the bool that `option.flag` names, if any
// (an option accepted for compatibility sets none).
std::optional<std::string> set_flag(ParseState& state, const OptionSpec& option, std::string_view value,
                                    std::string_view source);

// The applies of a count: set the member that `option.count` names to a
// number of at least 1, or of 0 or more.
std::optional<std::string> set_positive_count(ParseState& state, const OptionSpec& option, std::string_view value,
                                              std::string_view source);
std::optional<std::string> set_whole_number(ParseState& state, const OptionSpec& option, std::string_view value,
                                            std::string_view source);

// One option of the command line, declared once: parsing, the lookup of a
// mistyped name and the --help text all read it from the table.
struct OptionSpec {
  std::string_view long_name = {};   // without "--"; empty when only the short name exists
  char short_name = '\0';            // '\0' when none
  std::string_view value_name = {};  // empty for a flag
  OptionSection section = OptionSection::other;
  std::string_view help = {};  // one sentence, wrapped when --help prints it
  // The values accepted, when they are a fixed set; a value outside is
  // refused with a message listing them.
  std::span<const std::string_view> choices = {};
  std::string_view default_text = {};  // shown as "(default: ...)"
  std::string_view variable = {};      // the environment variable that stands in for it
  std::string_view alias = {};         // a second long name, without "--"
  bool repeatable = false;             // an option with a value: may it come more than once?
  // A plain flag: the bool it sets (set_flag is its apply).
  bool ParseState::*flag = nullptr;
  // A count: the number it sets (set_positive_count or set_whole_number is
  // its apply).
  std::optional<std::size_t> ParseState::*count = nullptr;
  ApplyOption apply = set_flag;
};

// A plain flag with a long name alone, in one line of the table: the bool
// it sets, its name, its section of --help and its help.
[[nodiscard]] constexpr OptionSpec flag(bool ParseState::*member, std::string_view long_name, OptionSection section,
                                        std::string_view help) {
  return {.long_name = long_name, .section = section, .help = help, .flag = member};
}

// Every option, in the order --help shows them.
[[nodiscard]] std::span<const OptionSpec> option_table();

// The option whose long name or alias is `name`, whole, or null: an empty
// name ("--=x") is none, although most options have an empty alias.
[[nodiscard]] const OptionSpec* find_long(std::string_view name);

// The option whose short name is `name`, or null.
[[nodiscard]] const OptionSpec* find_short(char name);

// The name the user gave, for messages: "--format" or "-Z".
[[nodiscard]] std::string spelled(const OptionSpec& option);

// How --help and a command-line error spell an option: "--skip FILTER",
// "-q, --quiet", "-Z unstable-options".
[[nodiscard]] std::string option_synopsis(const OptionSpec& option);

// "a, b or c": the choices of an option, for its messages and its help.
[[nodiscard]] std::string or_list(std::span<const std::string_view> words);

}  // namespace harness::internal
