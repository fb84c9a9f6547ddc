// Replacing a file through a temporary and a rename.

#include "yix/atomic_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "file_util.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using yix_test::read_bytes;
using yix_test::write_bytes;

// The directory's entries, to show that no temporary is left behind.
std::size_t entry_count(const fs::path& directory) {
  // The walk does not go into subdirectories and leaves out the dot entries, so a subdirectory
  // counts as one.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST(AtomicFileTest, CreatesTheFileWithExactlyTheContent) {
  const fixture::TempDir dir;
  yix::replace_file_atomically(dir.path(), "state.json", R"({"version":"9.9.9"})");
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), R"({"version":"9.9.9"})");
  EXPECT_EQ(entry_count(dir.path()), 1U);
  // The mode is compared whole, as 0644: a missing read bit fails, and so does an extra write or
  // execute bit.
  EXPECT_EQ(fs::status(dir.path() / "state.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(AtomicFileTest, ReplacesALongerFileWithoutLeftovers) {
  const fixture::TempDir dir;
  // The old content is longer on purpose: writing three bytes over 500 without truncating would
  // leave 497 z's behind.
  ASSERT_TRUE(write_bytes(dir.path() / "state.json", std::string(500, 'z')));
  yix::replace_file_atomically(dir.path(), "state.json", "new");
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), "new");
}

TEST(AtomicFileTest, ReplacesAPlantedSymlinkInsteadOfWritingThroughIt) {
  const fixture::TempDir dir;
  const fs::path target = dir.path() / "elsewhere";
  ASSERT_TRUE(write_bytes(target, "precious"));
  fs::create_symlink(target, dir.path() / "state.json");

  yix::replace_file_atomically(dir.path(), "state.json", "new");

  // This asks about the entry itself without following it. The read below would follow a link, so
  // on its own it could not tell a replaced link from a target written through it.
  EXPECT_FALSE(fs::is_symlink(dir.path() / "state.json"));
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), "new");
  EXPECT_EQ(read_bytes(target), "precious");
}

TEST(AtomicFileTest, FailureNamesThePathAndLeavesNoTemporary) {
  const fixture::TempDir dir;
  fs::create_directory(dir.path() / "state.json");  // rename cannot replace a directory with a file
  try {
    yix::replace_file_atomically(dir.path(), "state.json", "new");
    // Returns from the test at once, so the checks after the handler run only when the call threw.
    FAIL() << "a directory in the way must make the write fail";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find((dir.path() / "state.json").string()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "state.json"));
  // The one entry is the directory in the way; a temporary left by the failed rename would make
  // two.
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

TEST(AtomicFileTest, MissingDirectoryFailsAndIsNotCreated) {
  const fixture::TempDir dir;
  EXPECT_THROW(yix::replace_file_atomically(dir.path() / "missing", "state.json", "x"), std::system_error);
  // A throw alone would not rule out that the directory had been made before the failure.
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

}  // namespace
