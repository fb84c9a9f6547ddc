// Replacing a file through a temporary and a rename: what only POSIX has
// (the umask, symbolic links anyone may plant, NAME_MAX).

#include <limits.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/atomic_file.hpp"
#include "os_test_util.hpp"

namespace atomic_file_posix_test {
namespace {

namespace fs = std::filesystem;
using os_test::read_bytes;
using os_test::write_bytes;

// The prefix of the temporaries of "state.json", as yix names its own.
const std::string STATE_TEMPORARIES = os::temporary_prefix_of("state.json");

// The directory's entries, to show that no temporary is left behind.
std::size_t entry_count(const fs::path& directory) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// Sets the process's umask for the scope. The tests of this program run on
// one thread, and nothing else creates files meanwhile.
class [[nodiscard]] ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

TEST(AtomicFileTestOnPosix, ModeIsWhatTheUmaskLeavesOf0666) {
  for (const mode_t mask : {mode_t{077}, mode_t{022}, mode_t{002}, mode_t{0}}) {
    const os_test::ScratchDir dir;
    {
      const ScopedUmask umask(mask);
      os::replace_file_atomically(dir.path(), "state.json", "x", STATE_TEMPORARIES);
    }
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "state.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
}

TEST(AtomicFileTestOnPosix, ReplacesAPlantedSymlinkInsteadOfWritingThroughIt) {
  const os_test::ScratchDir dir;
  const fs::path target = dir.path() / "elsewhere";
  ASSERT_TRUE(write_bytes(target, "precious"));
  fs::create_symlink(target, dir.path() / "state.json");

  os::replace_file_atomically(dir.path(), "state.json", "new", STATE_TEMPORARIES);

  EXPECT_FALSE(fs::is_symlink(dir.path() / "state.json"));
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), "new");
  EXPECT_EQ(read_bytes(target), "precious");
}

// A fixed prefix keeps the temporary's name short whatever the file's: a
// name as long as a directory entry takes is replaced too, which ".<name>."
// would make 8 bytes too long.
TEST(AtomicFileTestOnPosix, AFixedTemporaryPrefixReplacesAFileWithTheLongestName) {
  const os_test::ScratchDir dir;
  const std::string longest(NAME_MAX, 'n');
  ASSERT_TRUE(write_bytes(dir.path() / longest, "old"));
  os::replace_file_atomically(dir.path(), longest, "new", ".tmp.");
  EXPECT_EQ(read_bytes(dir.path() / longest), "new");
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

}  // namespace
}  // namespace atomic_file_posix_test
