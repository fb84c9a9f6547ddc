/*
 * Turns the build's launcher setting into a command to start: the target triple names the
 * variable, the environment gives its value, and launch_command() puts that value's pieces before
 * the binary's path.
 */
#include "support/hook/launcher.hpp"

#include <iterator>

#include "os/environment.hpp"
#include "support/path_text.hpp"

namespace fixture {

std::string launcher_variable_name(std::string_view target_triple) {
  std::string target(target_triple);
  for (char& c : target) {
    // Only ASCII letters and "-" change, whatever the locale: "x86_64-linux-gnu" gives
    // "QOR_TARGET_X86_64_LINUX_GNU_RUNNER".
    if (c == '-')
      c = '_';
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return "QOR_TARGET_" + target + "_RUNNER";
}

std::string launcher_variable_name() { return launcher_variable_name(QOR_TARGET_TRIPLE); }

std::vector<std::string> split_at_single_spaces(std::string_view text) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t space = text.find(' ');
    // With no space left, substr() up to npos takes the whole rest, so even empty text gives one
    // piece, which launch_command() needs for its front().
    pieces.emplace_back(text.substr(0, space));
    if (space == std::string_view::npos) return pieces;
    text.remove_prefix(space + 1);
  }
}

std::optional<std::string> launcher_from_environment() { return os::environment_variable(launcher_variable_name()); }

process::Command launch_command(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                                const std::optional<std::string>& launcher) {
  process::Command command;
  if (launcher) {
    std::vector<std::string> pieces = split_at_single_spaces(*launcher);
    command.program = std::move(pieces.front());
    command.search_path = true;
    command.arguments.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
    command.arguments.push_back(path_text(binary));
  } else {
    command.program = path_text(binary);
  }
  // These come last either way, so that they follow the binary's path when a launcher is used.
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace fixture
