#include "support/process/start_child.hpp"

#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os/system_call.hpp"
#include "support/process/posix/posix_spawn_start.hpp"

#if !defined(__GLIBC__) || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 34)
#error \
    "Linux's fast paths take posix_spawn_file_actions_addclosefrom_np (glibc 2.34); configure with -DQOR_LINUX_FAST_PATHS=OFF"
#endif

namespace fixture::process {

namespace {

// A pidfd for `pid` (Linux 5.3 and later), close-on-exec; none where the
// kernel or a seccomp profile refuses it, or it cannot be had for another
// reason (no descriptor free): the child is then followed through waitid,
// which every kernel has.
os::UniqueFd open_pidfd(pid_t pid) noexcept {
  return os::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace

std::string_view spawn_call(bool search_path) noexcept { return search_path ? "posix_spawnp" : "posix_spawn"; }

SpawnedChild start_child(const ChildStart& start) {
  SpawnFileActions actions;
  add_stream_actions(actions, start);
  // Close-on-exec covers our own pipes; this also keeps out descriptors that
  // other code in the test process opened without it.
  os::check_error_number(::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3),
                         "posix_spawn_file_actions_addclosefrom_np");
  const pid_t pid = start_with_posix_spawn(start, actions, POSIX_SPAWN_SETSID);
  return SpawnedChild(pid, open_pidfd(pid));
}

}  // namespace fixture::process
