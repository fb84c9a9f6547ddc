// Replacing a file on Windows, where a rename over a file fails while
// another process holds it open without FILE_SHARE_DELETE.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "os/atomic_file.hpp"
#include "os/read_file.hpp"
#include "os/windows/unique_handle.hpp"
#include "os_test_util.hpp"

namespace atomic_file_windows_test {
namespace {

namespace fs = std::filesystem;
using os_test::read_bytes;
using os_test::write_bytes;
using std::chrono::milliseconds;

const std::string STATE_TEMPORARIES = os::temporary_prefix_of("state.json");

// The file open for reading, shared as `share` says, as another process
// would hold it.
os::UniqueHandle open_reading(const fs::path& path, DWORD share) {
  return os::UniqueHandle(
      CreateFileW(path.wstring().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::size_t entry_count(const fs::path& directory) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// Readers that come and go (yix's runs reading the sentinel, os::read_file)
// hold the file for a moment each: a replacement meanwhile waits them out,
// and each read sees the old content or the new, never a mixture.
TEST(AtomicFileTestOnWindows, ReadersInTurnNeitherStopTheReplacementNorSeeAMixture) {
  const os_test::ScratchDir dir;
  const std::string old_content(4096, 'o');
  const std::string new_content(4096, 'n');
  ASSERT_TRUE(write_bytes(dir.path() / "state.json", old_content));
  std::atomic<bool> replaced{false};
  std::atomic<int> mixtures{0};
  std::thread reader([&] {
    while (!replaced) {
      const auto read = os::read_file(dir.path() / "state.json", 8192);
      if (read && *read != old_content && *read != new_content) ++mixtures;
      // A run of yix reads once: the readers leave gaps between them.
      std::this_thread::sleep_for(milliseconds(10));
    }
  });

  for (int i = 0; i < 10; ++i) {
    EXPECT_NO_THROW(os::replace_file_atomically(dir.path(), "state.json", i % 2 == 0 ? new_content : old_content,
                                                STATE_TEMPORARIES));
  }
  replaced = true;
  reader.join();

  EXPECT_EQ(mixtures.load(), 0);
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), old_content);
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

// A reader that does not share deletion, and lets go within the retries:
// the replacement waits for it, then succeeds.
TEST(AtomicFileTestOnWindows, AReaderThatLetsGoSoonIsWaitedFor) {
  const os_test::ScratchDir dir;
  ASSERT_TRUE(write_bytes(dir.path() / "state.json", "old"));
  os::UniqueHandle reader = open_reading(dir.path() / "state.json", FILE_SHARE_READ);
  ASSERT_TRUE(reader.valid());
  std::thread letting_go([&] {
    std::this_thread::sleep_for(milliseconds(100));
    reader.reset();
  });

  EXPECT_NO_THROW(os::replace_file_atomically(dir.path(), "state.json", "new", STATE_TEMPORARIES));
  letting_go.join();

  EXPECT_EQ(read_bytes(dir.path() / "state.json"), "new");
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

// A reader that keeps it throughout: the refusal is reported, naming the
// file, and neither the old content nor a temporary is disturbed.
TEST(AtomicFileTestOnWindows, AReaderThatKeepsItMakesTheReplacementFailNamingTheFile) {
  const os_test::ScratchDir dir;
  ASSERT_TRUE(write_bytes(dir.path() / "state.json", "old"));
  const os::UniqueHandle reader = open_reading(dir.path() / "state.json", FILE_SHARE_READ);
  ASSERT_TRUE(reader.valid());
  try {
    os::replace_file_atomically(dir.path(), "state.json", "new", STATE_TEMPORARIES);
    FAIL() << "a file held without FILE_SHARE_DELETE was replaced";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("state.json (another process kept it open throughout)"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(read_bytes(dir.path() / "state.json"), "old");
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

// A directory in the file's place fails as a directory (EISDIR, as on
// POSIX), not as a file that a reader kept open.
TEST(AtomicFileTestOnWindows, ADirectoryInItsPlaceFailsAtOnceAsADirectory) {
  const os_test::ScratchDir dir;
  fs::create_directory(dir.path() / "state.json");
  try {
    os::replace_file_atomically(dir.path(), "state.json", "new", STATE_TEMPORARIES);
    FAIL() << "a directory was replaced";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::error_code(EISDIR, std::generic_category())) << error.what();
    EXPECT_NE(std::string(error.what()).find("state.json: "), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "state.json"));
  EXPECT_EQ(entry_count(dir.path()), 1U);
}

// A name beyond ASCII is the file's own name, not its ANSI code page form.
TEST(AtomicFileTestOnWindows, ANameBeyondAsciiIsKept) {
  const os_test::ScratchDir dir;
  os::replace_file_atomically(dir.path(), "\xC3\xA9t\xC3\xA9.json", "summer", ".tmp.");
  EXPECT_EQ(read_bytes(dir.path() / fs::path(L"\u00E9t\u00E9.json")), "summer");
}

}  // namespace
}  // namespace atomic_file_windows_test
