#pragma once
// What the tests of the report files share, on every system
// (report_file_test.cpp) and on POSIX alone (posix/): a table of a passing
// and a failing test, a scratch directory for the files, and the checks of
// the parameterised cases, whose rows are split by where they apply.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/assertions.hpp"
#include "harness/test_record.hpp"
#include "run_captured.hpp"
#include "test_only/file_bytes.hpp"
#include "test_only/scoped_env.hpp"
#include "test_only/scratch_dir.hpp"

namespace report_file_test {

namespace fs = std::filesystem;

inline int g_bodies_run = 0;

inline void passes() { ++g_bodies_run; }
inline void fails() {
  ++g_bodies_run;
  QOR_ASSERT_MSG(false, "must not happen");
}

inline constexpr harness::TestRecord TABLE[] = {harness_test::record("a_ok", &passes),
                                                harness_test::record("b_fails", &fails)};

// `text` with its "@" replaced by `dir`: how a case names a path below the
// directory, as an argument and as the message shows it.
[[nodiscard]] inline std::string in_dir(std::string text, const fs::path& dir) {
  return text.replace(text.find('@'), 1, dir.string());
}

// Two requests that reach one file, however spelt; `make` prepares the
// directory and gives the arguments.
struct SharedFileCase {
  const char* label;
  std::function<std::vector<std::string>(const fs::path& dir)> make;
  const char* first;   // the first request as the message names it, "@" for the directory
  const char* second;  // the second
};

// Not a regular file; `make` creates it at the path and returns the path.
struct OddFileCase {
  const char* label;
  std::function<std::string(const fs::path& dir)> make;
  const char* kind;  // as the message says it
};

// A scratch directory of its own for the report files.
class ReportFileTest : public testing::Test {
 protected:
  void SetUp() override { g_bodies_run = 0; }
  [[nodiscard]] std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string read(const std::string& file) { return unit_test::read_bytes(file).value_or(""); }
  static void write(const std::string& file, std::string_view text) {
    ASSERT_TRUE(unit_test::write_bytes(file, text)) << file;
  }

  // Two requests for one file are refused before any test, naming both,
  // and the file is left as it was.
  void expect_refused_as_shared(const SharedFileCase& c) {
    write(path("F"), "old");
    const auto run = harness_test::run_captured(TABLE, c.make(dir_));
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(g_bodies_run, 0);
    EXPECT_EQ(run.out, "");
    const std::string expected = "error: " + in_dir(c.first, dir_) + " and " + in_dir(c.second, dir_) +
                                 " name the same file; give each report a file of its own\n";
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(read(path("F")), "old");
  }

  // A FIFO without a reader would hold the run in open() for ever: it must
  // be refused before that, as every other file that cannot take a report.
  void expect_refused_as_odd(const OddFileCase& c) {
    const std::string odd = c.make(dir_);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--report", "junit=" + odd}, std::vector<std::string>{"--report", "json=" + odd},
          std::vector<std::string>{"--logfile", odd}}) {
      const auto run = harness_test::run_captured(TABLE, args);
      EXPECT_EQ(run.status, 101);
      EXPECT_EQ(g_bodies_run, 0);
      EXPECT_NE(run.err.find(odd + ": the report file is " + c.kind), std::string::npos) << run.err;
    }
  }

  const unit_test::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
  unit_test::ScopedEnv no_thread_variable_{"QOR_TEST_THREADS", nullptr};
  unit_test::ScopedEnv no_time_limit_variable_{"QOR_TEST_TIMEOUT", nullptr};
};

class SharedReportFileTest : public ReportFileTest, public testing::WithParamInterface<SharedFileCase> {};
class OddReportFileTest : public ReportFileTest, public testing::WithParamInterface<OddFileCase> {};

}  // namespace report_file_test
