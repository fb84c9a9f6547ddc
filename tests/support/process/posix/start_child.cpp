#include "support/process/start_child.hpp"

#include <spawn.h>

#include <shared_mutex>
#include <string>

#include "os/spawn_lock.hpp"
#include "os/system_call.hpp"
#include "support/process/posix/fork_exec.hpp"
#include "support/process/posix/open_descriptors.hpp"
#include "support/process/posix/posix_spawn_start.hpp"

namespace fixture::process {

// POSIX 2024 names POSIX_SPAWN_SETSID; glibc, macOS 10.15 and FreeBSD 14
// have it, but a strict POSIX 2008 build does not see it.
#ifdef POSIX_SPAWN_SETSID

std::string_view spawn_call(bool search_path) noexcept { return search_path ? "posix_spawnp" : "posix_spawn"; }

SpawnedChild start_child(const ChildStart& start) {
  SpawnFileActions actions;
  add_stream_actions(actions, start);
  // Listed and closed by name: no portable call closes every descriptor
  // from a number on. No descriptor of the runner's is created unmarked
  // while the lock is held.
  const std::shared_lock lock(os::spawn_lock());
  for (const int fd : inheritable_descriptors()) {
    os::check_error_number(::posix_spawn_file_actions_addclose(actions.get(), fd),
                           "posix_spawn_file_actions_addclose " + std::to_string(fd));
  }
  return SpawnedChild(start_with_posix_spawn(start, actions, POSIX_SPAWN_SETSID), os::UniqueFd());
}

#else

std::string_view spawn_call(bool search_path) noexcept { return exec_call(search_path); }

SpawnedChild start_child(const ChildStart& start) { return SpawnedChild(start_with_fork(start), os::UniqueFd()); }

#endif

}  // namespace fixture::process
