// os::running_program_path: the file of the program that runs, wherever it
// was started from. os::program_path_from_link, where a link leads or why it
// cannot be read, is posix/program_path_link_test.cpp's.

#include "os/program_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace program_path_test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramPathTest, TheRunningProgramIsThisTestProgramsOwnFile) {
  const fs::path program = os::running_program_path();
  EXPECT_TRUE(program.is_absolute()) << program;
  EXPECT_TRUE(fs::equivalent(program, OS_TEST_PATH)) << program;
}

}  // namespace
}  // namespace program_path_test
