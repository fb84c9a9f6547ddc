// Replacing a file through a temporary and a rename.

#include "os/atomic_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "os/directory_lock.hpp"
#include "os_test_util.hpp"
#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using os_test::read_bytes;
using os_test::write_bytes;

// The prefix of the temporaries of "state.json", as yix names its own.
const std::string STATE_TEMPORARIES = os::temporary_prefix_of("state.json");

// The directory's entries, to show that no temporary is left behind.
std::size_t entry_count(const fs::path& directory) {
  // The iterator skips "." and ".." and does not descend, so a directory holding only state.json
  // counts 1.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST(AtomicFileTest, CreatesTheFileWithExactlyTheContent) {
  const os_test::ScratchDir dir;
  os::replace_file_atomically(dir.path(), "state.json", R"({"version":"9.9.9"})", STATE_TEMPORARIES);
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), R"({"version":"9.9.9"})");
  // The one entry is state.json itself; a temporary left beside it would make 2.
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

TEST(AtomicFileTest, ReplacesALongerFileWithoutLeftovers) {
  const os_test::ScratchDir dir;
  // The old content is 500 bytes and the new one 3, so writing over it in place without truncating
  // would leave 497 of the old bytes behind "new".
  ASSERT_TRUE(write_bytes(dir.path() / "state.json", std::string(500, 'z')));
  os::replace_file_atomically(dir.path(), "state.json", "new", STATE_TEMPORARIES);
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), "new");
}

TEST(AtomicFileTest, FailureNamesThePathAndLeavesNoTemporary) {
  const os_test::ScratchDir dir;
  fs::create_directory(dir.path() / "state.json");  // rename cannot replace a directory with a file
  try {
    os::replace_file_atomically(dir.path(), "state.json", "new", STATE_TEMPORARIES);
    FAIL() << "a directory in the way must make the write fail";
  } catch (const std::system_error& error) {
    // The message must hold the path of the file being replaced. The path of a temporary such as
    // ".state.json.a1B2c3" would not match, because a dot stands between the slash and the name.
    EXPECT_NE(std::string(error.what()).find((dir.path() / "state.json").string()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "state.json"));
  // The directory in the way is the one entry, so the temporary of the failed write must be gone.
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

TEST(AtomicFileTest, MissingDirectoryFailsAndIsNotCreated) {
  const os_test::ScratchDir dir;
  EXPECT_THROW(os::replace_file_atomically(dir.path() / "missing", "state.json", "x", STATE_TEMPORARIES),
               std::system_error);
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// One file planted beside state.json: `entry` is its name, `removed` whether the cleanup must
// delete it.
struct LeftoverCase {
  const char* label;
  const char* entry;
  bool removed;
};

class StaleTemporaryTest : public testing::TestWithParam<LeftoverCase> {};

TEST_P(StaleTemporaryTest, OnlyTheTemporariesOfTheNameAreRemoved) {
  const os_test::ScratchDir dir;
  ASSERT_TRUE(write_bytes(dir.path() / GetParam().entry, "left behind"));
  ASSERT_TRUE(write_bytes(dir.path() / "state.json", "kept"));
  // The cleanup takes the directory from the lock, which stays held until the test ends.
  const os::DirectoryLock lock(dir.path(), std::chrono::milliseconds(20));

  os::remove_stale_temporaries(lock, STATE_TEMPORARIES);

  EXPECT_EQ(fs::exists(dir.path() / GetParam().entry), !GetParam().removed);
  // The prefix comes from this very name, yet the file itself must survive the cleanup in every
  // case.
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), "kept");
}

// A temporary is the prefix followed by exactly six letters or digits: "a1B2c3" goes, while
// "a1B2c" (five), "a1B2c3d" (seven) and "a1B2-3" (six, but with a hyphen) stay.
INSTANTIATE_TEST_SUITE_P(Entries, StaleTemporaryTest,
                         testing::Values(LeftoverCase{"temporary", ".state.json.a1B2c3", true},
                                         LeftoverCase{"all_digits", ".state.json.000000", true},
                                         LeftoverCase{"suffix_too_short", ".state.json.a1B2c", false},
                                         LeftoverCase{"suffix_too_long", ".state.json.a1B2c3d", false},
                                         LeftoverCase{"suffix_not_alphanumeric", ".state.json.a1B2-3", false},
                                         LeftoverCase{"other_name", ".other.json.a1B2c3", false},
                                         LeftoverCase{"without_the_dot", "state.json.a1B2c3", false}),
                         unit_test::ByLabel());

}  // namespace
