#include "support/hook/reproduce_command.hpp"

#include <fmt/format.h>

#include <vector>

#include "support/path_text.hpp"
#include "support/sentinel_file.hpp"
#include "text/shell_quote.hpp"

namespace fixture {

namespace {

constexpr std::string_view NEW_HOME = "\"$home\"";

// The command that puts back what stood at the sentinel's place, when it
// can be put back: a regular file larger than the snapshot reads, a socket
// or a device cannot.
std::string sentinel_command(const HomeSnapshot& before, text::ShellWords& words) {
  if (!before.sentinel) return "";
  const std::string place = fmt::format("{}/{}", NEW_HOME, SENTINEL_FILE_NAME);
  switch (before.sentinel->kind) {
    case EntryKind::regular:
      return before.sentinel_bytes ? fmt::format("printf {} > {}", text::printf_format(*before.sentinel_bytes), place)
                                   : "";
    case EntryKind::symlink: return fmt::format("ln -s -- {} {}", words.word(before.sentinel_link_target), place);
    case EntryKind::directory: return fmt::format("mkdir -- {}", place);
    case EntryKind::fifo: return fmt::format("mkfifo -- {}", place);
    case EntryKind::other: return "";
  }
  return "";
}

std::string assignment(const EnvChange& change, const std::string& home, text::ShellWords& words) {
  if (*change.value == home) return words.word(change.name + "=") + std::string(NEW_HOME);
  return words.word(change.name + "=" + *change.value);
}

std::string program_words(const HookRun& run, text::ShellWords& words) {
  std::string shown;
  for (std::size_t i = 0; i < run.command_line.size(); ++i) {
    std::string piece = run.command_line[i];
    if (i == 0) {
      // env looks a bare launcher up in PATH, as the fixture did. Any other
      // relative path was started from the working directory, and "./" keeps
      // env from reading a leading "-" as an option of its own.
      const bool looked_up = run.launcher && piece.find('/') == std::string::npos;
      if (!looked_up && !piece.starts_with('/')) piece.insert(0, "./");
      // env takes every word holding "=" for one more variable; nice, with
      // nothing to change, runs whatever its operand names.
      if (piece.find('=') != std::string::npos) shown += " nice -n 0 --";
    }
    shown += ' ';
    shown += words.word(piece);
  }
  return shown;
}

}  // namespace

std::string reproduce_command(const HookRun& run) {
  // The variables that carry words of other bytes than printable ASCII are
  // set inside the parentheses, so that only "home" stays in the shell.
  text::ShellWords words("w");
  std::vector<std::string> steps;
  if (std::string sentinel = sentinel_command(run.home_before, words); !sentinel.empty())
    steps.push_back(std::move(sentinel));
  if (run.home_before.perch) steps.push_back(fmt::format("mkdir -- {}/{}", NEW_HOME, PERCH_DIRECTORY_NAME));
  if (!run.working_directory.empty())
    steps.push_back(fmt::format("cd -- {}", words.word(path_text(run.working_directory))));
  std::string hook = fmt::format("printf {} | env -i PATH=\"$PATH\"", text::printf_format(run.stdin_bytes));
  const std::string home = path_text(run.home);
  for (const EnvChange& change : run.environment) {
    if (change.value) hook += ' ' + assignment(change, home, words);
  }
  hook += program_words(run, words);
  steps.push_back(std::move(hook));
  return fmt::format(R"(home=$(mktemp -d) && printf 'home: %s\n' "$home" >&2 && ({}{}))", words.definitions(),
                     fmt::join(steps, " && "));
}

}  // namespace fixture
