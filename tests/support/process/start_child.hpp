#pragma once
// Starting a prepared child in a session of its own, with default
// dispositions for every signal, an empty signal mask and no descriptor but
// its three standard ones. Two ways, chosen by the build
// (QOR_LINUX_FAST_PATHS):
//  - linux/: posix_spawn with POSIX_SPAWN_SETSID, every other descriptor
//    closed by posix_spawn_file_actions_addclosefrom_np, and a pidfd to be
//    woken by at the child's exit;
//  - posix/: under the lock that descriptor creation takes, the descriptors
//    this process holds without close-on-exec are listed and closed in the
//    child by name; the child is started by posix_spawn where <spawn.h> has
//    POSIX_SPAWN_SETSID (glibc, macOS 10.15, FreeBSD 14, POSIX 2024), and by
//    fork and exec otherwise. Its exit is asked for with waitid().

#include <string_view>

#include "support/process/child_start.hpp"
#include "support/process/spawned_child.hpp"

namespace fixture::process {

// Throws std::system_error naming the call that failed (spawn_call() for
// the start itself) and the program.
[[nodiscard]] SpawnedChild start_child(const ChildStart& start);

}  // namespace fixture::process
