// os::running_program_path: the file of the program that runs, wherever it
// was started from; os::program_path_from_link: where a link leads, or why
// it cannot be read.

#include "os/program_path.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "test_only/scratch_dir.hpp"

namespace program_path_test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramPathTest, TheRunningProgramIsThisTestProgramsOwnFile) {
  const fs::path program = os::running_program_path();
  EXPECT_TRUE(program.is_absolute()) << program;
  EXPECT_TRUE(fs::equivalent(program, OS_TEST_PATH)) << program;
}

TEST(ProgramPathTest, ALinkGivesWhereItLeads) {
  const unit_test::ScratchDir dir;
  fs::create_symlink("/b/bin/primer_first_run", dir.path() / "exe");
  EXPECT_EQ(os::program_path_from_link(dir.path() / "exe"), "/b/bin/primer_first_run");
}

// A machine without /proc: the error names the link and the cause.
TEST(ProgramPathTest, ALinkThatCannotBeReadIsNamedWithItsCause) {
  const unit_test::ScratchDir dir;
  const fs::path link = dir.path() / "proc" / "self" / "exe";
  try {
    (void)os::program_path_from_link(link);
    FAIL() << "a missing link was read";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOENT);
    EXPECT_EQ(std::string(error.what()), "cannot read " + link.string() + ": No such file or directory");
  }
}

}  // namespace
}  // namespace program_path_test
