// A started child, where this process may open pidfds and the build has
// Linux's fast paths: it comes with one for its own pid, which the runner's
// wait is woken by. Where pidfd_open is refused, no_pidfd_main.cpp shows the
// other side.

#include "support/process/spawned_child.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "os/unique_fd.hpp"
#include "test_only/await_exit.hpp"
#include "test_only/outer_bound.hpp"
#include "unit/process/child_double_command.hpp"

namespace spawned_child_pidfd_test {
namespace {

using fixture::process::StreamChoice;

// The pid a pidfd refers to, as the kernel shows it in the descriptor's
// fdinfo ("Pid:\tN"); empty for any other descriptor.
std::string pid_of_pidfd(int fd) {
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
  for (std::string line; std::getline(info, line);) {
    if (line.starts_with("Pid:\t")) return line.substr(5);
  }
  return "";
}

TEST(SpawnedChildOnLinux, HasTheChildsPidfdWhereThisProcessCanOpenOne) {
  if (QOR_LINUX_FAST_PATHS == 0) GTEST_SKIP() << "built without Linux's fast paths, which open the pidfd";
  const os::UniqueFd own(static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0)));
  if (!own.valid()) GTEST_SKIP() << "this kernel refuses pidfd_open: " << std::strerror(errno);

  fixture::process::SpawnedChild child =
      fixture::process::spawn(process_test::child_double("exit=0"),
                              {StreamChoice::null_device(), StreamChoice::null_device(), StreamChoice::null_device()});
  ASSERT_GE(child.exit_handle(), 0) << "the child was started without a pidfd";
  EXPECT_EQ(pid_of_pidfd(child.exit_handle()), std::to_string(child.pid()));
  EXPECT_TRUE(unit_test::await_exit(child, std::chrono::steady_clock::now() + unit_test::OUTER_BOUND));
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace spawned_child_pidfd_test
