// The command line where Windows reads it its own way: argv[0] as the
// system gives it, a path split at '\' and after a drive.
#include <gtest/gtest.h>

#include "internal/command_line.hpp"

namespace command_line_windows_test {
namespace {

using harness::internal::program_base_name;

TEST(UsageLineWindowsTest, NamesTheProgramByTheLastPartOfAWindowsPath) {
  const char* const backslashes[] = {"C:\\ci\\bin\\primer_first_run.exe"};
  EXPECT_EQ(program_base_name(1, backslashes), "primer_first_run.exe");
  const char* const drive_relative[] = {"C:primer_first_run.exe"};
  EXPECT_EQ(program_base_name(1, drive_relative), "primer_first_run.exe");
  const char* const mixed[] = {"C:/ci\\bin/primer_first_run.exe"};
  EXPECT_EQ(program_base_name(1, mixed), "primer_first_run.exe");
}

}  // namespace
}  // namespace command_line_windows_test
