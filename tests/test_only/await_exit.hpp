#pragma once
// Waiting for a started child to exit, without reaping it: for the tests
// that start a child with spawn() and watch it themselves, through the
// child's public exit_handle() and exited().

#include "os/timed_write.hpp"
#include "support/process/spawned_child.hpp"

namespace unit_test {

// Waits until `child` has exited, for no longer than `deadline`; false when
// the deadline came first. The child stays a zombie until its wait(). With
// an exit descriptor it polls that; without one it asks exited() at growing
// intervals of up to fixture::process::EXIT_CHECK_INTERVAL. Throws as
// exited() does, and std::system_error naming poll.
[[nodiscard]] bool await_exit(const fixture::process::SpawnedChild& child, os::Deadline deadline);

}  // namespace unit_test
