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

// No binary path: the per-binary path variable is unset and nothing of that
// name lies beside the program. what() is binary_unset_message().
class BinaryUnsetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The per-binary path variable of `name`: "QOR_BIN_EXE_<name>".
[[nodiscard]] std::string binary_path_variable(std::string_view name);

// The directory that holds the running program, or its parent when that
// directory is named "deps"; nothing when /proc/self/exe cannot be read.
[[nodiscard]] std::optional<std::filesystem::path> running_program_directory();
// The same rule for a given program file.
[[nodiscard]] std::filesystem::path program_directory_of(const std::filesystem::path& program);

// The binary's path: the value of the per-binary path variable of `name`,
// unchanged, if the environment holds it; else `name` in
// `program_directory`, if anything exists under that name; else nothing.
[[nodiscard]] std::optional<BinaryLocation> find_binary(std::string_view name,
                                                        const std::optional<std::filesystem::path>& program_directory);

// The two-line message for a binary that cannot be found: the variable is
// unset, and either the binary names the environment does provide or, when it
// provides none, a hint for unit tests.
[[nodiscard]] std::string binary_unset_message(std::string_view name);

// Throws std::system_error naming `path` unless it is a regular file, links
// followed.
void require_regular_file(const std::filesystem::path& path);

// find_binary() then require_regular_file(): throws BinaryUnsetError when
// nothing is found, std::system_error naming the path when what is found is
// not a regular file.
[[nodiscard]] BinaryLocation locate_binary(std::string_view name,
                                           const std::optional<std::filesystem::path>& program_directory);

}  // namespace fixture
