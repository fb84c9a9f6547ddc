/*
 * Probes a process with signal 0, which delivers nothing.
 */
#include "test_only/process_ended.hpp"

#include <signal.h>

#include <cerrno>

namespace unit_test {

// EPERM still proves that the process exists.
bool has_ended(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

}  // namespace unit_test
