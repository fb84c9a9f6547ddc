// The sentinel: its bytes, how a recorded version is read back, and the
// claim that decides who shows the primer. Claims of concurrent threads
// meet at the platform's lock (posix/, windows/); a planted symbolic link
// is POSIX's, where any user may make one.

#include "yix/sentinel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "file_util.hpp"
#include "home_lock.hpp"
#include "os/directory_lock.hpp"
#include "os/file_status.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"

namespace sentinel_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using yix::Claim;
using yix_test::read_bytes;
using yix_test::write_bytes;

fs::path sentinel_in(const fs::path& home) { return home / yix::SENTINEL_FILE_NAME; }

// The exact form matters to the size limit too: a line feed at the end would make a record one
// byte longer, and the longest version accepted below, 4096 - 14 bytes, would then pass the cap of
// 4096.
TEST(SentinelTest, ContentIsCompactJsonWithoutLineEnd) {
  EXPECT_EQ(yix::sentinel_content("9.9.9"), R"({"version":"9.9.9"})");
  // The version here is the four characters 1, quote, backslash, 2; the quote and the backslash
  // must each come out with a backslash before them, or the record could not be parsed again.
  EXPECT_EQ(yix::sentinel_content(R"(1"\2)"), R"({"version":"1\"\\2"})");
}

// A sentinel's bytes and what must be read from them; std::nullopt stands for nothing recorded,
// which is how damaged content is reported, rather than by an exception.
struct RecordedCase {
  const char* label;
  std::string content;
  std::optional<std::string> version;
};

class RecordedVersionTest : public testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedVersionTest, ReadsOnlyAStringVersionMember) {
  const fixture::TempDir home;
  ASSERT_TRUE(write_bytes(sentinel_in(home.path()), GetParam().content));
  EXPECT_EQ(yix::read_recorded_version(home.path()), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, RecordedVersionTest,
    testing::Values(
        RecordedCase{"exact", R"({"version":"9.9.9"})", "9.9.9"},
        RecordedCase{"spaced", " { \"version\" : \"9.9.9\", \"by\": \"x\" }\n", "9.9.9"},
        RecordedCase{"escaped", R"({"version":"9.9\u002e9"})", "9.9.9"}, RecordedCase{"empty", "", std::nullopt},
        RecordedCase{"not_json", "9.9.9", std::nullopt}, RecordedCase{"truncated", R"({"version":"9.9)", std::nullopt},
        RecordedCase{"not_utf8", "{\"version\":\"9.9.9\xFF\"}", std::nullopt},
        RecordedCase{"array", R"(["9.9.9"])", std::nullopt}, RecordedCase{"number", R"({"version":9.9})", std::nullopt},
        RecordedCase{"other_member", R"({"seen":"9.9.9"})", std::nullopt},
        RecordedCase{"nul_after_the_object", std::string(R"({"version":"9.9.9"})") + '\0' + "x", std::nullopt},
        RecordedCase{"number_beyond_a_double", R"({"version":1e400})", std::nullopt},
        RecordedCase{"at_the_cap", R"({"version":"9.9.9","pad":")" + std::string(4096 - 28, 'x') + "\"}", "9.9.9"},
        RecordedCase{"one_byte_past_the_cap", R"({"version":"9.9.9","pad":")" + std::string(4096 - 27, 'x') + "\"}",
                     std::nullopt}),
    unit_test::ByLabel());

TEST(SentinelTest, NothingIsRecordedWithoutARegularFileInItsPlace) {
  const fixture::TempDir home;
  EXPECT_EQ(yix::read_recorded_version(home.path()), std::nullopt);
  // A directory under the sentinel's name must read as nothing recorded, just as a missing file
  // does.
  fs::create_directory(sentinel_in(home.path()));
  EXPECT_EQ(yix::read_recorded_version(home.path()), std::nullopt);
}

// Both sides of the limit: 4096 - 13 version bytes make a record of 4097, 4096 - 14 one of exactly
// 4096. Were the longer one written, the reader would refuse it as too large and each later run
// would claim again.
TEST(SentinelTest, VersionWhoseRecordWouldPassTheCapIsRefusedUnwritten) {
  const fixture::TempDir home;
  // The record is the version and 14 bytes around it.
  EXPECT_THROW((void)yix::claim_sentinel(home.path(), std::string(4096 - 13, '1')), yix::VersionTooLong);
  EXPECT_TRUE(fs::is_empty(home.path()));
  const std::string longest(4096 - 14, '1');
  EXPECT_EQ(yix::claim_sentinel(home.path(), longest), Claim::claimed);
  EXPECT_EQ(yix::read_recorded_version(home.path()), longest);
}

TEST(SentinelTest, LockKeptByAnotherEndsTheClaimAfterTheBound) {
  const fixture::TempDir home;
  // Lives to the end of the test, so the claim below meets a lock that is not released. The home
  // must still be empty afterwards, so neither the lock nor the failed claim may leave an entry in
  // it.
  const yix_test::HeldLock other(home.path());
  EXPECT_THROW((void)yix::claim_sentinel(home.path(), "9.9.9", std::chrono::milliseconds(20)), os::LockTimeout);
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(SentinelTest, FirstClaimRecordsTheVersionAndLaterClaimsFindIt) {
  const fixture::TempDir home;
  EXPECT_EQ(yix::claim_sentinel(home.path(), "9.9.9"), Claim::claimed);
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":"9.9.9"})");
  EXPECT_EQ(yix::claim_sentinel(home.path(), "9.9.9"), Claim::already_recorded);
}

TEST(SentinelTest, MatchingSentinelIsLeftUntouched) {
  const fixture::TempDir home;
  // Not the form yix writes, so a rewrite would show in the bytes.
  const std::string planted = "{ \"version\": \"9.9.9\" }\n";
  ASSERT_TRUE(write_bytes(sentinel_in(home.path()), planted));
  // Equal bytes would not reveal a file replaced by a copy of itself, so the status is taken
  // before and after the claim and its file member compared as well.
  const auto before = os::file_status(sentinel_in(home.path()));
  ASSERT_TRUE(before.has_value());

  EXPECT_EQ(yix::claim_sentinel(home.path(), "9.9.9"), Claim::already_recorded);

  const auto after = os::file_status(sentinel_in(home.path()));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), planted);
  EXPECT_EQ(after->file, before->file);
}

struct StaleCase {
  const char* label;
  std::string content;
};

// Content that does not record the running version, whether it is another valid version or nothing
// readable, must not block the claim: the result is claimed, not already_recorded, and the old
// bytes are replaced whole.
class StaleSentinelTest : public testing::TestWithParam<StaleCase> {};

TEST_P(StaleSentinelTest, IsClaimedAndRewritten) {
  const fixture::TempDir home;
  ASSERT_TRUE(write_bytes(sentinel_in(home.path()), GetParam().content));
  EXPECT_EQ(yix::claim_sentinel(home.path(), "9.9.9"), Claim::claimed);
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), R"({"version":"9.9.9"})");
}

INSTANTIATE_TEST_SUITE_P(Contents, StaleSentinelTest,
                         testing::Values(StaleCase{"older", R"({"version":"9.9.8"})"}, StaleCase{"empty", ""},
                                         StaleCase{"garbage", "garbage"}, StaleCase{"null", R"({"version":null})"}),
                         unit_test::ByLabel());

TEST(SentinelTest, MissingHomeIsCreatedButNotItsParent) {
  const fixture::TempDir root;
  EXPECT_EQ(yix::claim_sentinel(root.path() / "home", "9.9.9"), Claim::claimed);
  EXPECT_EQ(read_bytes(sentinel_in(root.path() / "home")), R"({"version":"9.9.9"})");

  // Only the last component may be created. With its parent missing the claim must fail, and the
  // check after it shows that no part of the path was left behind.
  EXPECT_THROW((void)yix::claim_sentinel(root.path() / "no" / "home", "9.9.9"), std::system_error);
  EXPECT_FALSE(fs::exists(root.path() / "no"));
}

TEST(SentinelTest, UnwritableHomeThrowsWithThePath) {
  const fixture::TempDir root;
  const fs::path file_as_home = root.path() / "home";
  ASSERT_TRUE(write_bytes(file_as_home, "not a directory"));
  // Caught by hand rather than with EXPECT_THROW, because the message has to be searched for the
  // path. FAIL is reached only when the claim returns without throwing.
  try {
    (void)yix::claim_sentinel(file_as_home, "9.9.9");
    FAIL() << "a regular file cannot serve as the home";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find(file_as_home.string()), std::string::npos) << error.what();
  }

  // Here the home is usable but a directory holds the sentinel's place. It reads as nothing
  // recorded, so the claim goes on to write, and that failure must surface instead of a false
  // claimed.
  fs::create_directory(sentinel_in(root.path()));
  EXPECT_THROW((void)yix::claim_sentinel(root.path(), "9.9.9"), std::system_error);
}

}  // namespace
}  // namespace sentinel_test
