#pragma once
// What interrupt_demo needs of the platform: a wait on the run's
// interruption, and a process that takes the interruptions a user sends.

#include <chrono>

#include "os/wait_handle.hpp"

namespace harness_test {

// Returns once `interrupt` is ready (readable, signalled) or `longest` has
// passed.
void wait_until_ready(os::WaitHandle interrupt, std::chrono::milliseconds longest);

// Takes the console's Ctrl+C on Windows, which a process started in a
// process group of its own (as the process runner starts the demo) ignores
// until it asks for it; nothing to do on POSIX, whose signals reach the
// process as they are.
void take_user_interrupts();

}  // namespace harness_test
