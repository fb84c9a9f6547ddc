// The process runner's tests once more, in a process where pidfd_open is
// refused, as on kernels before 5.3 and under container seccomp profiles
// that predate it: every run must then follow its child without a pidfd,
// with the same deadline and group-kill guarantees.
//
// main() installs a seccomp filter that makes pidfd_open fail with the
// errno named in PIDFD_OPEN_REFUSAL (EPERM, or ENOSYS when unset) before
// GoogleTest starts a thread; the filter holds for every thread and every
// child after it, the re-executed death-test children included.
// PidfdOpen.IsRefusedHere shows that it took.

#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include "support/process/run_process.hpp"
#include "support/process/spawned_child.hpp"
#include "test_only/await_exit.hpp"

namespace {

int g_refusal = 0;

// Makes every later pidfd_open of this process and its children fail with
// `error_number`; everything else is allowed. Returns false with errno set
// when the filter cannot be installed.
bool refuse_pidfd_open(int error_number) {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error_number) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

TEST(PidfdOpen, IsRefusedHere) {
  errno = 0;
  EXPECT_EQ(::syscall(SYS_pidfd_open, ::getpid(), 0), -1);
  EXPECT_EQ(errno, g_refusal) << std::strerror(errno);
}

// A started child has no exit descriptor here: the runner's fallback is what
// the other tests of this program exercise.
TEST(PidfdOpen, SpawnedChildHasNoExitDescriptor) {
  fixture::process::Command command;
  command.program = "/bin/true";
  using fixture::process::StreamChoice;
  fixture::process::SpawnedChild child = fixture::process::spawn(
      command, {StreamChoice::null_device(), StreamChoice::null_device(), StreamChoice::null_device()});
  EXPECT_EQ(child.exit_handle(), -1);
  EXPECT_TRUE(unit_test::await_exit(child, std::chrono::steady_clock::now() + std::chrono::seconds(30)));
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* const named = std::getenv("PIDFD_OPEN_REFUSAL");
  const std::string_view refusal = named != nullptr ? named : "ENOSYS";
  if (refusal != "EPERM" && refusal != "ENOSYS") {
    std::fprintf(stderr, "%s: PIDFD_OPEN_REFUSAL must be EPERM or ENOSYS, not \"%s\"\n", argv[0], named);
    return 2;
  }
  g_refusal = refusal == "EPERM" ? EPERM : ENOSYS;
  if (!refuse_pidfd_open(g_refusal)) {
    std::fprintf(stderr, "%s: cannot install the seccomp filter that refuses pidfd_open: %s\n", argv[0],
                 std::strerror(errno));
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
