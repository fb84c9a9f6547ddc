#pragma once
// Finding a binary of this build for a test to run: the per-binary path
// variable the build provides to integration-test programs, else the file of
// that name beside the running program. Reports what it finds or why it found
// nothing; failing a test is the caller's affair.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fixture {

// The per-binary path variable is this prefix followed by the binary's name.
inline constexpr std::string_view BINARY_PATH_PREFIX = "QOR_BIN_EXE_";

enum class BinarySource { path_variable, beside_program };

struct BinaryLocation {
  std::filesystem::path path;
  BinarySource source = BinarySource::path_variable;
};

// No binary path: the per-binary path variable is unset or empty and nothing
// of that name lies beside the program. what() is binary_unset_message().
class BinaryUnsetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The per-binary path variable of `name`: "QOR_BIN_EXE_<name>".
[[nodiscard]] std::string binary_path_variable(std::string_view name);

// Where to look for a binary beside the running program: a directory, or
// nothing and why it is unknown.
struct ProgramDirectory {
  ProgramDirectory(std::nullopt_t /*none*/) {}                                       // NOLINT(*-explicit-*)
  ProgramDirectory(std::filesystem::path directory) : path(std::move(directory)) {}  // NOLINT(*-explicit-*)
  ProgramDirectory(std::optional<std::filesystem::path> directory,
                   std::string why_unknown = {})  // NOLINT(*-explicit-*)
      : path(std::move(directory)), unknown_because(std::move(why_unknown)) {}
  std::optional<std::filesystem::path> path;
  std::string unknown_because;  // for messages: "cannot read /proc/self/exe: ..."
};

// The directory that holds the running program, or its parent when that
// directory is named "deps"; nothing when the system cannot tell where the
// program is (os::running_program_path: a Linux without /proc mounted), with
// the reason.
[[nodiscard]] ProgramDirectory running_program_directory();
// The same, read from `link`, a link to the running program such as
// /proc/self/exe.
[[nodiscard]] ProgramDirectory program_directory_from_link(const std::filesystem::path& link);
// The same rule for a given program file.
[[nodiscard]] std::filesystem::path program_directory_of(const std::filesystem::path& program);

// The binary's path: the value of the per-binary path variable of `name`,
// unchanged, if the environment holds it; else `name` (with the system's
// executable suffix) in `program_directory`, if anything exists under that
// name; else nothing.
// Throws BinaryUnsetError naming the variable when it is set but empty,
// since an empty path names no file.
[[nodiscard]] std::optional<BinaryLocation> find_binary(std::string_view name,
                                                        const ProgramDirectory& program_directory);

// The two-line message for a binary that cannot be found: the variable is
// unset, and either the binary names the environment does provide or, when it
// provides none, a hint for unit tests. `program_directory_unknown` is why
// the program's own directory could not be searched, when it could not.
[[nodiscard]] std::string binary_unset_message(std::string_view name, std::string_view program_directory_unknown = {});

// Throws std::system_error naming `path` unless it is a regular file, links
// followed.
void require_regular_file(const std::filesystem::path& path);

// find_binary() then require_regular_file(): throws BinaryUnsetError when
// nothing is found, std::system_error naming the path when what is found is
// not a regular file.
[[nodiscard]] BinaryLocation locate_binary(std::string_view name, const ProgramDirectory& program_directory);

}  // namespace fixture
