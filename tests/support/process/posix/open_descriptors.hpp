#pragma once
// The descriptors this process has open, for the start of a child that must
// get none of them but its standard streams, where no call closes them all
// at once in the child (Linux's closefrom in posix_spawn's file actions).

#include <optional>
#include <vector>

namespace fixture::process {

// The descriptors above 2 open in this process without close-on-exec: those
// a child would inherit. Read from /dev/fd (Linux, macOS, the BSDs), or
// found by probing every number below the descriptor limit (at most
// MOST_DESCRIPTORS_PROBED) where /dev/fd does not list them all, as on a
// FreeBSD without fdescfs, whose /dev/fd shows 0, 1 and 2 alone. Call it
// holding os::spawn_lock() (shared), so that the runner creates none meanwhile; a descriptor
// that other code opens without close-on-exec between the listing and the
// start still reaches the child.
[[nodiscard]] std::vector<int> inheritable_descriptors();

// The two ways of finding the open descriptors, for the tests: the numbers
// /dev/fd lists, in its order, without the one it was read through; nothing
// when it cannot be read or leaves out that one (so does not list them all).
[[nodiscard]] std::optional<std::vector<int>> descriptors_listed_in_dev_fd();
// The numbers below `limit` that fcntl() finds open, in order.
[[nodiscard]] std::vector<int> descriptors_found_by_probing(int limit);

// The most descriptor numbers probed, so that a descriptor limit in the
// millions does not make every start of a child slow.
inline constexpr int MOST_DESCRIPTORS_PROBED = 1 << 16;

}  // namespace fixture::process
