// os::program_path_from_link: where a link leads, or why it cannot be read.
// Links are POSIX's: Windows' C++ library reads none.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "os/program_path.hpp"
#include "test_only/scratch_dir.hpp"

namespace program_path_link_test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramPathTestOnPosix, ALinkGivesWhereItLeads) {
  const unit_test::ScratchDir dir;
  fs::create_symlink("/b/bin/primer_first_run", dir.path() / "exe");
  EXPECT_EQ(os::program_path_from_link(dir.path() / "exe"), "/b/bin/primer_first_run");
}

// A machine without /proc: the error names the link and the cause.
TEST(ProgramPathTestOnPosix, ALinkThatCannotBeReadIsNamedWithItsCause) {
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
}  // namespace program_path_link_test
