/*
 * Resolves the name of a binary to a path a test can run, and words the error when there is none.
 * locate_binary() drives the rest: find_binary() tries the environment variable and then the
 * program's directory, binary_unset_message() explains an empty result, and require_regular_file()
 * checks what was found. The caller obtains the ProgramDirectory first and passes it in. A failure
 * to determine that directory travels inside it as text and surfaces only when the variable is
 * unset too.
 */
#include "support/hook/binary_lookup.hpp"

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "os/environment.hpp"
#include "os/file_status.hpp"
#include "os/program_path.hpp"
#include "os/system_call.hpp"
#include "support/path_text.hpp"

namespace fixture {

std::string binary_path_variable(std::string_view name) { return std::string(BINARY_PATH_PREFIX).append(name); }

std::filesystem::path program_directory_of(const std::filesystem::path& program) {
  // At most one "deps" level is dropped: /b/deps/t gives /b, while /b/deps/deps/t gives /b/deps.
  std::filesystem::path directory = program.parent_path();
  // Test programs built as dependencies sit one level below the binaries.
  if (directory.filename() == "deps") directory = directory.parent_path();
  return directory;
}

namespace {

// The directory of the program that `find` names, or nothing and why.
template <class Find>
ProgramDirectory directory_of_program_found_by(Find find) {
  // `find` is called inside the try block so that its std::system_error becomes the reason in the
  // result; other exceptions pass through to the caller.
  try {
    return program_directory_of(find());
  } catch (const std::system_error& error) {
    return {std::nullopt, error.what()};
  }
}

}  // namespace

ProgramDirectory program_directory_from_link(const std::filesystem::path& link) {
  return directory_of_program_found_by([&] { return os::program_path_from_link(link); });
}

ProgramDirectory running_program_directory() { return directory_of_program_found_by(os::running_program_path); }

std::optional<BinaryLocation> find_binary(std::string_view name, const ProgramDirectory& program_directory) {
  const std::string variable = binary_path_variable(name);
  // A variable that is set settles the search: its path is returned without a look at the disk,
  // and a wrong one does not fall back to the binary beside the program.
  if (const std::optional<std::string> value = os::environment_variable(variable)) {
    if (value->empty()) {
      throw BinaryUnsetError(
          fmt::format("`{0}` is set but empty\nhelp: set `{0}` to the path of the {1} binary, or "
                      "unset it to use the {1} beside this program",
                      variable, name));
    }
    return BinaryLocation{text_path(*value), BinarySource::path_variable};
  }
  if (!program_directory.path) return std::nullopt;

  std::filesystem::path candidate = *program_directory.path / (std::string(name).append(os::EXECUTABLE_SUFFIX));
  // Anything at all, a dangling link included: whether it will do is for
  // require_regular_file() to say, with a message that names it.
  std::error_code error;
  // The error_code overload does not throw. A failure other than a missing name, such as a denied
  // permission, gives another file type, so the candidate is still returned.
  if (std::filesystem::symlink_status(candidate, error).type() == std::filesystem::file_type::not_found) {
    return std::nullopt;
  }
  return BinaryLocation{std::move(candidate), BinarySource::beside_program};
}

std::string binary_unset_message(std::string_view name, std::string_view program_directory_unknown) {
  std::string available;
  for (const std::string& entry : os::environment_entries()) {
    const std::string_view text(entry);
    if (!text.starts_with(BINARY_PATH_PREFIX)) continue;
    // For "QOR_BIN_EXE_yix=/b/yix" the prefix is 12 long and '=' is at 15, so 3 characters, "yix",
    // are taken.
    const std::string_view binary = text.substr(BINARY_PATH_PREFIX.size(), text.find('=') - BINARY_PATH_PREFIX.size());
    if (!available.empty()) available += ", ";
    available += fmt::format("\"{}\"", binary);
  }
  const std::string variable = binary_path_variable(name);
  // A known reason wins over the list of names, which is then left out of the message.
  if (!program_directory_unknown.empty()) {
    return fmt::format(
        "`{0}` is unset, and no {1} could be looked for beside this program: {2}\n"
        "help: set `{0}` to the path of the {1} binary",
        variable, name, program_directory_unknown);
  }
  if (available.empty()) {
    return fmt::format(
        "`{0}` is unset\n"
        "help: if this is running within a unit test, move it to an integration test to gain access to `{0}`",
        variable);
  }
  return fmt::format("`{}` is unset\nhelp: available binary names are {}", variable, available);
}

void require_regular_file(const std::filesystem::path& path) {
  const std::optional<os::FileStatus> status = os::file_status(path);
  // The cause is taken from errno, so no call that may change it can go between os::file_status()
  // and this line.
  if (!status) throw os::os_error(errno, "stat " + path_text(path));
  if (status->kind == os::FileKind::regular) return;
  // EACCES is what execve() would answer for any other kind of file.
  const int error_number = status->kind == os::FileKind::directory ? EISDIR : EACCES;
  throw os::os_error(error_number, "not a regular file: " + path_text(path));
}

BinaryLocation locate_binary(std::string_view name, const ProgramDirectory& program_directory) {
  std::optional<BinaryLocation> location = find_binary(name, program_directory);
  if (!location) throw BinaryUnsetError(binary_unset_message(name, program_directory.unknown_because));
  require_regular_file(location->path);
  // `*location` is not itself a local variable, so without std::move the path would be copied.
  return std::move(*location);
}

}  // namespace fixture
