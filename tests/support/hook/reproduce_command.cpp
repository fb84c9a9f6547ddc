#include "support/hook/reproduce_command.hpp"

#include <fmt/format.h>

#include "support/sentinel_file.hpp"
#include "text/shell_quote.hpp"

namespace fixture {

namespace {

constexpr std::string_view NEW_HOME = "\"$home\"";

// The commands that put back what stood at the sentinel's place, when it
// can be put back: a regular file larger than the snapshot reads, a socket
// or a device cannot.
std::string sentinel_commands(const HomeSnapshot& before) {
  if (!before.sentinel) return "";
  const std::string place = fmt::format("{}/{}", NEW_HOME, SENTINEL_FILE_NAME);
  switch (before.sentinel->kind) {
    case EntryKind::regular:
      return before.sentinel_bytes
                 ? fmt::format(" && printf {} > {}", text::printf_format(*before.sentinel_bytes), place)
                 : "";
    case EntryKind::symlink: return fmt::format(" && ln -s {} {}", text::bash_word(before.sentinel_link_target), place);
    case EntryKind::directory: return fmt::format(" && mkdir {}", place);
    case EntryKind::fifo: return fmt::format(" && mkfifo {}", place);
    case EntryKind::other: return "";
  }
  return "";
}

std::string assignment(const EnvChange& change, const std::string& home) {
  if (*change.value == home) return text::bash_word(change.name + "=") + std::string(NEW_HOME);
  return text::bash_word(change.name + "=" + *change.value);
}

std::string program_words(const HookRun& run) {
  std::string words;
  for (std::size_t i = 0; i < run.command_line.size(); ++i) {
    std::string piece = run.command_line[i];
    // env would look a bare name up in PATH; the fixture started it from
    // the working directory.
    if (i == 0 && !run.launcher && piece.find('/') == std::string::npos) piece.insert(0, "./");
    words += ' ';
    words += text::bash_word(piece);
  }
  return words;
}

}  // namespace

std::string reproduce_command(const HookRun& run) {
  std::string command = R"(home=$(mktemp -d) && echo "home: $home" >&2)";
  command += sentinel_commands(run.home_before);
  if (run.home_before.perch) command += fmt::format(" && mkdir {}/{}", NEW_HOME, PERCH_DIRECTORY_NAME);
  command += " && (";
  if (!run.working_directory.empty())
    command += fmt::format("cd {} && ", text::bash_word(run.working_directory.string()));
  command += fmt::format("printf {} | env -i PATH=\"$PATH\"", text::printf_format(run.stdin_bytes));
  const std::string home = run.home.string();
  for (const EnvChange& change : run.environment) {
    if (change.value) command += ' ' + assignment(change, home);
  }
  command += program_words(run);
  command += ')';
  return command;
}

}  // namespace fixture
