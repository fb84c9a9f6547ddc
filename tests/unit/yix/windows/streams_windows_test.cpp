// The built yix started without a standard stream on Windows: a host with
// no console that hands it no handle for one. As a descriptor closed by a
// POSIX host (posix/streams_posix_test.cpp), an absent standard input is
// an empty record, and an absent standard output records no primer, which
// nobody would see.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_util.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "warning_check.hpp"
#include "windows/detached_run.hpp"
#include "yix_run.hpp"

namespace streams_windows_test {
namespace {

using yix_test::ChildResult;
using yix_test::DetachedStreams;
using yix_test::MAIN_RECORD;

TEST(AbsentStandardStreamTestOnWindows, InputIsAnEmptyRecord) {
  const fixture::TempDir home;
  const ChildResult run = yix_test::run_detached_hook_check(home.path(), MAIN_RECORD, DetachedStreams{false, true});
  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(yix_test::is_one_warning_line(run.err));
  EXPECT_NE(run.err.find("empty record"), std::string::npos) << run.err;
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{});
}

TEST(AbsentStandardStreamTestOnWindows, OutputRecordsNothingAndTheNextRunOffersThePrimer) {
  const fixture::TempDir home;
  const ChildResult run = yix_test::run_detached_hook_check(home.path(), MAIN_RECORD, DetachedStreams{true, false});
  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(yix_test::is_one_warning_line(run.err)) << run.err;
  EXPECT_NE(run.err.find("standard output was closed"), std::string::npos) << run.err;
  EXPECT_EQ(yix_test::entry_names(home.path()), std::set<std::string>{});

  const ChildResult next = yix_test::run_detached_hook_check(home.path(), MAIN_RECORD, DetachedStreams{});
  EXPECT_TRUE(next.exited_with(0)) << next.status_text();
  EXPECT_TRUE(yix_test::emitted(next)) << next.out << next.err;
  EXPECT_EQ(yix_test::read_bytes(yix_test::sentinel_in(home.path())), yix_test::RECORDED_9_9_9);
}

}  // namespace
}  // namespace streams_windows_test
