#pragma once
// The build's launcher for the platform built for (an emulator or a wrapper
// such as valgrind), which starts a binary instead of the test process
// starting it directly.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/process/command.hpp"

namespace fixture {

// "QOR_TARGET_<TARGET>_RUNNER", TARGET being `target_triple` upper-cased with
// each "-" made "_".
[[nodiscard]] std::string launcher_variable_name(std::string_view target_triple);
// The launcher variable of the platform this program was built for.
[[nodiscard]] std::string launcher_variable_name();

// The value of this program's launcher variable, if the environment holds it.
[[nodiscard]] std::optional<std::string> launcher_from_environment();

// `text` cut at every single space: "a  b" gives "a", "", "b".
[[nodiscard]] std::vector<std::string> split_at_single_spaces(std::string_view text);

// The command that starts `binary` with `arguments`: through `launcher` when
// there is one (its first piece looked up in PATH, the others its first
// arguments, then the binary's path), else the binary itself. Never through
// a shell. The environment is left for the caller to fill.
[[nodiscard]] process::Command launch_command(const std::filesystem::path& binary,
                                              const std::vector<std::string>& arguments,
                                              const std::optional<std::string>& launcher);

}  // namespace fixture
