#pragma once
// Whether a process that is not this one's child has ended, for the tests
// that check that a run left nothing of its group behind: from the
// process's state in /proc (linux/), or from kill(pid, 0) (posix/).

#include <sys/types.h>

namespace unit_test {

// True once `pid` has ended. Linux tells a zombie that nobody has reaped yet
// (an init that does not reap would leave it so) from a running process;
// elsewhere a zombie counts as running until its parent, init once the
// process was orphaned, reaps it.
[[nodiscard]] bool has_ended(pid_t pid);

}  // namespace unit_test
