#pragma once
// What a run of the built yix must do in a home that is not what it should
// be, whatever made it so: the checks that the tables of every platform
// share (hostile_home_process_test.cpp; POSIX's FIFOs, links and bytes that
// only its environment can carry in posix/hostile_home_posix_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_util.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace yix_test {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

// A home that cannot hold the sentinel: the primer would come back before
// every tool use, so each gives silence and one warning.
struct UnusableHomeCase {
  const char* label;
  // Makes the home below `root` and returns it.
  std::function<std::filesystem::path(const std::filesystem::path& root)> make;
};

inline void check_unusable_home(const UnusableHomeCase& home_case) {
  const fixture::TempDir root;
  const std::filesystem::path home = home_case.make(root.path());
  const auto entries_before = entry_names(root.path());

  const ChildResult run = run_yix_hook_check(home, MAIN_RECORD);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(is_one_warning_line(run.err));
  EXPECT_NE(run.err.find("cannot be recorded"), std::string::npos) << run.err;
  EXPECT_EQ(entry_names(root.path()), entries_before) << "nothing may be created beside the home";
}

// A sentinel that is not a regular file of a sane size reads as absent,
// without blocking and without reading it all: the run shows the primer
// and puts a real sentinel in its place.
struct StrangeSentinelCase {
  const char* label;
  std::function<void(const std::filesystem::path& home)> plant;
};

inline void check_strange_sentinel(const StrangeSentinelCase& sentinel_case) {
  const fixture::TempDir home;
  sentinel_case.plant(home.path());

  const ChildResult run = run_yix_hook_check(home.path(), MAIN_RECORD);

  EXPECT_TRUE(run.exited_with(0)) << run.status_text();
  EXPECT_TRUE(emitted(run)) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(std::filesystem::is_symlink(sentinel_in(home.path())));
  EXPECT_EQ(read_bytes(sentinel_in(home.path())), RECORDED_9_9_9);
}

// Versions at the edge of what the sentinel can record. Its record is
// `{"version":"` + version + `"}`, 14 bytes around the version, and is
// written and read with one bound of 4096 bytes: a version that fits is
// recorded and read back (the second run is silent); one byte more and it
// is refused, never written, so that it cannot bring the primer back before
// every tool use.
struct VersionEdgeCase {
  const char* label;
  std::string version;
  bool recorded;
  const char* warning;  // a part of the warning when refused
};

inline void check_version_edge(const VersionEdgeCase& edge) {
  const fixture::TempDir home;
  const std::vector<std::string> version = {"QOR_OVERRIDE_PKG_VERSION=" + edge.version};
  const ChildResult first = run_yix_hook_check(home.path(), MAIN_RECORD, version);
  EXPECT_TRUE(first.exited_with(0)) << first.status_text();
  if (!edge.recorded) {
    EXPECT_EQ(first.out, "");
    EXPECT_TRUE(is_one_warning_line(first.err));
    EXPECT_NE(first.err.find(edge.warning), std::string::npos) << first.err;
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    return;
  }
  EXPECT_TRUE(emitted(first)) << first.err;
  EXPECT_EQ(first.err, "");
  const ChildResult second = run_yix_hook_check(home.path(), MAIN_RECORD, version);
  EXPECT_EQ(second.out, "") << "a recorded version must read back";
  EXPECT_EQ(second.err, "");
}

}  // namespace yix_test
