// Starting a child, however this build starts one (start_child.hpp): no
// descriptor of the test process but the three chosen reaches it, even one
// held without close-on-exec, and a start that cannot run the program fails
// naming the call and the program, the way execvp would, and leaves no
// child behind.

#include "support/process/spawned_child.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "os/unique_fd.hpp"
#include "support/process/run_process.hpp"
#include "test_only/by_label.hpp"
#include "test_only/file_bytes.hpp"
#include "test_only/outer_bound.hpp"
#include "test_only/scoped_env.hpp"
#include "test_only/scratch_dir.hpp"
#include "unit/process/child_double_command.hpp"

namespace spawned_child_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

namespace fs = std::filesystem;
using fixture::process::RunOptions;
using fixture::process::StreamChoice;
using ::testing::StartsWith;

// A descriptor the test process holds without close-on-exec, as careless
// code elsewhere in a test process might open one; `given` hands it to the
// child as its standard output, which it writes its descriptor list to.
struct InheritanceCase {
  const char* label;
  bool given_as_output;
};

class DescriptorInheritanceOnPosix : public testing::TestWithParam<InheritanceCase> {};

TEST_P(DescriptorInheritanceOnPosix, OnlyTheStandardDescriptorsReachTheChild) {
  const unit_test::ScratchDir scratch;
  const fs::path listing = scratch.path() / "listing";
  const os::UniqueFd inheritable(::open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
  ASSERT_TRUE(inheritable.valid());
  ASSERT_EQ(::fcntl(inheritable.get(), F_GETFD) & FD_CLOEXEC, 0);

  RunOptions options;
  options.stop = {std::chrono::steady_clock::now() + unit_test::OUTER_BOUND, -1};
  if (GetParam().given_as_output) options.standard_output = StreamChoice::descriptor(inheritable.get());
  const fixture::process::CompletedProcess completed =
      fixture::process::run_process(process_test::child_double("fds"), options);

  ASSERT_EQ(completed.wait_status, 0) << completed.stderr_bytes;
  const std::optional<std::string> seen =
      GetParam().given_as_output ? unit_test::read_bytes(listing) : completed.stdout_bytes;
  EXPECT_EQ(seen, "0 1 2\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptorInheritanceOnPosix,
                         testing::Values(InheritanceCase{"held_by_the_test_process", false},
                                         InheritanceCase{"given_as_standard_output", true}),
                         unit_test::ByLabel());

// A start that cannot run its program. `path` is the test process's PATH for
// the start ("@" stands for the scratch directory), which holds "runnable"
// (child_double) and "unrunnable" (no execute permission) in directories of
// those names.
struct FailedStartCase {
  const char* label;
  const char* program;
  bool search_path;
  const char* path;
  int error_number;  // 0: the start succeeds
};

class FailedStartOnPosix : public testing::TestWithParam<FailedStartCase> {};

TEST_P(FailedStartOnPosix, NamesTheCallAndTheProgramAndLeavesNoChild) {
  const FailedStartCase& c = GetParam();
  const unit_test::ScratchDir scratch;
  for (const char* directory : {"runnable", "unrunnable"}) fs::create_directory(scratch.path() / directory);
  fs::create_symlink(CHILD_DOUBLE_PATH, scratch.path() / "runnable" / "program");
  std::ofstream(scratch.path() / "unrunnable" / "program") << "#!/bin/sh\nexit 0\n";
  fs::permissions(scratch.path() / "unrunnable" / "program", fs::perms::owner_read | fs::perms::owner_write);

  std::string program = c.program;
  std::string path = c.path;
  for (std::string* text : {&program, &path}) {
    for (std::size_t at; (at = text->find('@')) != std::string::npos;) text->replace(at, 1, scratch.path().string());
  }
  const unit_test::ScopedEnv search_path("PATH", path);
  fixture::process::Command command = process_test::child_double("exit=0");
  command.program = program;
  command.search_path = c.search_path;

  std::optional<std::system_error> failure;
  try {
    fixture::process::SpawnedChild child = fixture::process::spawn(
        command, {StreamChoice::null_device(), StreamChoice::null_device(), StreamChoice::null_device()});
    EXPECT_EQ(child.wait(), 0);
  } catch (const std::system_error& error) {
    failure = error;
  }

  if (c.error_number == 0) {
    EXPECT_FALSE(failure.has_value()) << failure->what();
  } else {
    ASSERT_TRUE(failure.has_value()) << "the start succeeded";
    EXPECT_EQ(failure->code().value(), c.error_number) << failure->what();
    EXPECT_THAT(failure->what(),
                StartsWith(std::string(fixture::process::spawn_call(c.search_path)) + " " + program + ": "));
  }
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child was left behind";
  EXPECT_EQ(errno, ECHILD);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStartOnPosix,
    testing::Values(
        FailedStartCase{"missing_program", "@/runnable/missing", false, "/usr/bin:/bin", ENOENT},
        FailedStartCase{"program_without_execute_permission", "@/unrunnable/program", false, "/usr/bin:/bin", EACCES},
        FailedStartCase{"program_in_no_directory_of_path", "program", true, "/usr/bin:/bin", ENOENT},
        FailedStartCase{"program_in_path_without_execute_permission", "program", true, "@/unrunnable", EACCES},
        FailedStartCase{"runnable_program_after_an_unrunnable_one_in_path", "program", true, "@/unrunnable:@/runnable",
                        0},
        FailedStartCase{"path_is_not_searched_for_a_program_with_a_slash", "./program", true, "@/runnable", ENOENT}),
    unit_test::ByLabel());

}  // namespace
}  // namespace spawned_child_test
