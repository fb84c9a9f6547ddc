// The snapshot of a hook's home: the sentinel and what else may stand in its
// place (a FIFO must not block it), the perch, and the other entries, the
// first few by name and a count of all.

#include "support/hook/home_snapshot.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/sandbox/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(HomeSnapshotOnPosix, KeepsTheSentinelBytesThePerchAndTheFirstOtherEntriesByName) {
  const fixture::TempDir home;
  std::ofstream(home.path() / "last-seen-version.json", std::ios::binary) << std::string("{\"v\":1}\n\xFF", 9);
  fs::create_directory(home.path() / "yixery");
  for (const char* name : {"g", "c", "a", "f", "e", "d", "b"}) std::ofstream(home.path() / name) << name << name;

  const fixture::HomeSnapshot snapshot = fixture::take_home_snapshot(home.path());
  ASSERT_TRUE(snapshot.sentinel.has_value());
  EXPECT_EQ(snapshot.sentinel->kind, fixture::EntryKind::regular);
  EXPECT_EQ(snapshot.sentinel_bytes, std::string("{\"v\":1}\n\xFF", 9));
  EXPECT_TRUE(snapshot.perch);
  EXPECT_EQ(snapshot.other_count, 7u);
  ASSERT_EQ(snapshot.others.size(), fixture::HOME_ENTRIES_KEPT);
  for (std::size_t i = 0; i < snapshot.others.size(); ++i) {
    EXPECT_EQ(snapshot.others[i].name, std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(snapshot.others[i].size, 2u);
  }
}

TEST(HomeSnapshotOnPosix, AFifoOrALinkInTheSentinelsPlaceIsNamedNotRead) {
  const fixture::TempDir home;
  ASSERT_EQ(::mkfifo((home.path() / "last-seen-version.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", home.path() / "yixery");

  fixture::HomeSnapshot snapshot = fixture::take_home_snapshot(home.path());
  ASSERT_TRUE(snapshot.sentinel.has_value());
  EXPECT_EQ(snapshot.sentinel->kind, fixture::EntryKind::fifo);
  EXPECT_FALSE(snapshot.sentinel_bytes.has_value());
  // A perch that is a link is no perch: it is listed as what it is.
  EXPECT_FALSE(snapshot.perch);
  ASSERT_EQ(snapshot.others.size(), 1u);
  EXPECT_EQ(snapshot.others[0].kind, fixture::EntryKind::symlink);

  fs::remove(home.path() / "last-seen-version.json");
  fs::create_symlink("/dev/zero", home.path() / "last-seen-version.json");
  snapshot = fixture::take_home_snapshot(home.path());
  ASSERT_TRUE(snapshot.sentinel.has_value());
  EXPECT_EQ(snapshot.sentinel->kind, fixture::EntryKind::symlink);
  EXPECT_EQ(snapshot.sentinel_link_target, "/dev/zero");
  EXPECT_FALSE(snapshot.sentinel_bytes.has_value());
}

}  // namespace
