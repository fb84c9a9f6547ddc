#pragma once
// Bytes written into a POSIX sh command line so that the shell reads back
// exactly those bytes, whatever they are (quotes, spaces, line ends, bytes
// that are not UTF-8): a command built from them can be pasted into bash,
// dash or zsh and run as it stands. Everything written is printable ASCII,
// so it also shows safely on a terminal.

#include <string>
#include <string_view>
#include <utility>

namespace text {

// Whether `c` can stand in a shell word without quoting: letters, digits and
// _-./=:,+@%.
[[nodiscard]] bool is_shell_plain(char c) noexcept;

// `printable`, free of control characters, as one shell word: as it
// stands when non-empty and all plain, else between single quotes, each
// quote written as '\''.
[[nodiscard]] std::string quoted_word(std::string_view printable);

// A printf format between single quotes that makes printf write exactly
// `bytes`, NUL included: printable ASCII as it stands, % as %% and \ as \\,
// every other byte (the single quote too, and a "-" at the start, which
// printf would take for an option) as a three-digit octal escape.
// Read the same by the printf of bash, dash, zsh and coreutils.
[[nodiscard]] std::string printf_format(std::string_view bytes);

// The words of one command line, of any bytes but NUL (arguments and
// environment entries never hold one). A word of printable ASCII is written
// as quoted_word() writes it; any other is first put into a variable of its
// own through printf_format() and stands as "$<prefix><n>". definitions()
// holds the commands that set those variables, each followed by " && ", to
// run before the words are used.
class ShellWords {
 public:
  explicit ShellWords(std::string variable_prefix) : variable_prefix_(std::move(variable_prefix)) {}

  [[nodiscard]] std::string word(std::string_view bytes);
  [[nodiscard]] const std::string& definitions() const noexcept { return definitions_; }

 private:
  std::string variable_prefix_;
  int variables_ = 0;
  std::string definitions_;
};

}  // namespace text
