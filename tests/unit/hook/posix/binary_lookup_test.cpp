/*
 * Checks how the yix binary is found and what is reported when it is not. The lookup takes the
 * path variable first, then an entry of that name in the program's directory; find_binary returns
 * what it finds, while locate_binary also requires a regular file and throws otherwise. The
 * fixture unsets the path variables before each test and gives it a temporary directory to act as
 * the program's own, so a test sees only the variables and files it makes.
 */
#include "support/hook/binary_lookup.hpp"

#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "os/environment.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/scoped_env.hpp"

using unit_test::ScopedEnv;

namespace fs = std::filesystem;

namespace {

// Removes every per-binary path variable for the life of the test, so that
// the lookup sees only what the test sets.
class BinaryLookupTestOnPosix : public ::testing::Test {
 protected:
  // The names are gathered first and unset afterwards, so the environment is not changed while its
  // entries are being walked.
  BinaryLookupTestOnPosix() {
    std::vector<std::string> names;
    for (const std::string& entry : os::environment_entries()) {
      const std::string_view text(entry);
      // An entry has the form NAME=value, and only the part before the first equals sign is the
      // name to unset.
      if (text.starts_with(fixture::BINARY_PATH_PREFIX)) names.emplace_back(text.substr(0, text.find('=')));
    }
    for (std::string& name : names) cleared_.push_back(std::make_unique<ScopedEnv>(std::move(name), std::nullopt));
  }

  // What locate_binary() reported instead of a location.
  std::optional<std::string> locate_failure(const fixture::ProgramDirectory& program_directory) {
    // The prefix records which exception came, so one string comparison checks both the kind of
    // failure and its text. The error number is added here from the code.
    try {
      (void)fixture::locate_binary("yix", program_directory);
    } catch (const fixture::BinaryUnsetError& error) {
      return std::string("unset: ") + error.what();
    } catch (const std::system_error& error) {
      return std::string("unusable: ") + error.what() + " (os error " + std::to_string(error.code().value()) + ")";
    }
    return std::nullopt;
  }

  fixture::TempDir dir_;

 private:
  // Held by pointer for as long as the fixture lives, because the variables stay unset only while
  // these objects exist.
  std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

// Only a last directory named exactly deps is skipped: /b/deps gives /b, while deps.d and a deps
// higher up in the path are left as they are.
TEST_F(BinaryLookupTestOnPosix, ProgramDirectorySkipsADepsDirectory) {
  EXPECT_EQ(fixture::program_directory_of("/b/bin/primer_first_run"), "/b/bin");
  EXPECT_EQ(fixture::program_directory_of("/b/deps/primer_first_run"), "/b");
  EXPECT_EQ(fixture::program_directory_of("/b/deps.d/primer_first_run"), "/b/deps.d");
  EXPECT_EQ(fixture::program_directory_of("/b/deps/bin/primer_first_run"), "/b/deps/bin");
}

TEST_F(BinaryLookupTestOnPosix, RunningProgramDirectoryIsWhereTheBuildPutsPrograms) {
  // This test program and child_double are both built into the same directory.
  EXPECT_EQ(fixture::running_program_directory().path, fs::path(CHILD_DOUBLE_PATH).parent_path());
}

// A machine without /proc: the program's own directory cannot be known, and
// the message says so, with the cause, instead of a bare "is unset".
TEST_F(BinaryLookupTestOnPosix, ProgramDirectoryThatCannotBeReadIsNamedWithItsCause) {
  // The parent directories are never created, so reading the link fails with "No such file or
  // directory" on a machine that does have /proc.
  const fs::path link = dir_.path() / "proc" / "self" / "exe";
  const fixture::ProgramDirectory unknown = fixture::program_directory_from_link(link);
  EXPECT_FALSE(unknown.path.has_value());
  EXPECT_EQ(unknown.unknown_because, "cannot read " + link.string() + ": No such file or directory");
  EXPECT_EQ(locate_failure(unknown),
            "unset: `QOR_BIN_EXE_yix` is unset, and no yix could be looked for beside this program: cannot read " +
                link.string() +
                ": No such file or directory\n"
                "help: set `QOR_BIN_EXE_yix` to the path of the yix binary");
}

// A yix file also lies in the program's directory, so the result shows which source wins. The
// relative path comes back as it was given, though nothing exists there.
TEST_F(BinaryLookupTestOnPosix, VariableIsTakenUnchangedBeforeTheProgramDirectory) {
  std::ofstream(dir_.path() / "yix").put('x');
  const ScopedEnv variable("QOR_BIN_EXE_yix", "relative/yix");
  const auto location = fixture::find_binary("yix", dir_.path());
  if (!location.has_value()) {
    FAIL() << "nothing found";
  }
  EXPECT_EQ(location->path, fs::path("relative/yix"));
  EXPECT_EQ(location->source, fixture::BinarySource::path_variable);
}

TEST_F(BinaryLookupTestOnPosix, WithoutVariableAnythingNamedYixBesideTheProgramIsTaken) {
  EXPECT_FALSE(fixture::find_binary("yix", dir_.path()).has_value());
  EXPECT_FALSE(fixture::find_binary("yix", std::nullopt).has_value());

  // The link's target does not exist. That it is found all the same shows that find_binary looks
  // at the entry itself and does not follow it; judging the target is left to locate_binary.
  fs::create_symlink("missing-target", dir_.path() / "yix");
  const auto location = fixture::find_binary("yix", dir_.path());
  if (!location.has_value()) {
    FAIL() << "nothing found";
  }
  EXPECT_EQ(location->path, dir_.path() / "yix");
  EXPECT_EQ(location->source, fixture::BinarySource::beside_program);
}

TEST_F(BinaryLookupTestOnPosix, UnsetVariableWithoutAnyOtherGivesTheUnitTestHint) {
  EXPECT_EQ(locate_failure(dir_.path()),
            "unset: `QOR_BIN_EXE_yix` is unset\n"
            "help: if this is running within a unit test, move it to an integration test to gain access to "
            "`QOR_BIN_EXE_yix`");
}

// The prefix is taken off the listed names. This list replaces the hint about unit tests, which is
// given when no such variable is set.
TEST_F(BinaryLookupTestOnPosix, UnsetVariableListsTheBinaryNamesTheEnvironmentProvides) {
  const ScopedEnv first("QOR_BIN_EXE_qor", "/b/qor");
  const ScopedEnv second("QOR_BIN_EXE_yix-daemon", "/b/yix-daemon");
  EXPECT_EQ(locate_failure(std::nullopt),
            "unset: `QOR_BIN_EXE_yix` is unset\n"
            "help: available binary names are \"qor\", \"yix-daemon\"");
}

// The messages name the path that was given, not where it leads: the dangling link is reported
// under its own name. The directory called yix is for the last check, which runs with the variable
// unset again because each ScopedEnv ends with its turn of the loop.
TEST_F(BinaryLookupTestOnPosix, PathThatIsNotARegularFileMustBeBuilt) {
  const fs::path missing = dir_.path() / "missing";
  const fs::path dangling = dir_.path() / "dangling";
  fs::create_symlink(missing, dangling);
  fs::create_directory(dir_.path() / "yix");
  const std::pair<fs::path, std::string> cases[] = {
      {missing, "stat " + missing.string() + ": No such file or directory (os error 2)"},
      {dangling, "stat " + dangling.string() + ": No such file or directory (os error 2)"},
      {dir_.path(), "not a regular file: " + dir_.path().string() + ": Is a directory (os error 21)"},
      {"/dev/null", "not a regular file: /dev/null: Permission denied (os error 13)"},
  };
  for (const auto& [path, description] : cases) {
    const ScopedEnv variable("QOR_BIN_EXE_yix", path.string());
    EXPECT_EQ(locate_failure(std::nullopt), "unusable: " + description);
  }
  // The same check applies to what the program directory offers.
  EXPECT_EQ(locate_failure(dir_.path()),
            "unusable: not a regular file: " + (dir_.path() / "yix").string() + ": Is a directory (os error 21)");
}

// The check for a regular file follows the link, but the path returned is that of the link.
TEST_F(BinaryLookupTestOnPosix, RegularFileIsLocatedThroughALink) {
  std::ofstream(dir_.path() / "yix-real").put('x');
  fs::create_symlink(dir_.path() / "yix-real", dir_.path() / "yix");
  EXPECT_EQ(fixture::locate_binary("yix", dir_.path()).path, dir_.path() / "yix");
}

}  // namespace
