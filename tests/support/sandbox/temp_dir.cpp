#include "support/sandbox/temp_dir.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "os/environment.hpp"
#include "os/file.hpp"
#include "support/path_text.hpp"
#include "support/sandbox/remove_tree.hpp"

namespace fixture {
namespace {

constexpr const char* NAME_PREFIX = "qor-primer-";
constexpr const char* ENGINE_DIRECTORY_VARIABLE = "TEST_TMPDIR";

// Where std::filesystem::temp_directory_path() took the directory from, for
// the error when it is unusable: libstdc++ reads the first of these
// variables that is set, even when it is empty, else takes /tmp.
std::string temporary_directory_origin() {
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const std::optional<std::string> value = os::environment_variable(variable);
    if (!value) continue;
    if (value->empty())
      return fmt::format("{} is set but empty (unset it, or set it to a writable directory)", variable);
    return fmt::format("{}={} (set {} to a writable directory)", variable, *value, variable);
  }
  return "/tmp, as TMPDIR is unset";
}

// A test engine's per-test directory, which it removes after the test,
// comes before the system's: whatever a test leaves is then the engine's to
// clean. Made absolute, as the homes are handed to the hook by path.
std::filesystem::path base_directory() {
  if (const std::optional<std::string> engine = os::environment_variable(ENGINE_DIRECTORY_VARIABLE);
      engine && !engine->empty()) {
    std::error_code error;
    auto base = std::filesystem::absolute(*engine, error);
    if (error) throw std::system_error(error, fmt::format("cannot use {}={}", ENGINE_DIRECTORY_VARIABLE, *engine));
    return base;
  }
  std::error_code error;
  auto base = std::filesystem::temp_directory_path(error);
  if (error) throw std::system_error(error, "cannot find the temporary directory: " + temporary_directory_origin());
  return base;
}

std::filesystem::path make_directory() { return os::create_private_directory(base_directory(), NAME_PREFIX); }

// Whether `path` still names something; an error other than "not there"
// counts as there.
bool still_there(const std::filesystem::path& path) noexcept {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::string left_behind_warning(const std::filesystem::path& home, std::string_view reason) {
  return fmt::format("could not remove temporary home {}: {}; remove it by hand", path_text(home), reason);
}

TempDir::TempDir()
    : path_(make_directory()),
      left_if_abandoned_(left_behind_warning(path_, "the test was given up before it could remove it"),
                         [path = path_] { return still_there(path); }) {}

TempDir::~TempDir() {
  if (path_.empty()) return;
  try {
    try {
      remove_tree(path_);
    } catch (const std::system_error& error) {
      harness::report_warning(left_behind_warning(path_, error.what()));
    }
  } catch (...) {
    // Out of memory, with no room left for the warning either.
  }
}

TempDir::TempDir(TempDir&& other) noexcept
    : path_(std::exchange(other.path_, {})), left_if_abandoned_(std::move(other.left_if_abandoned_)) {}

}  // namespace fixture
