#pragma once
// A wait status as people read it, for messages and transcripts: the one
// printer of every test program that starts children.

#include <string>

#include "posix/signal_name.hpp"

namespace fixture::process {

using posix::signal_name;

// `wait_status` as waitpid() reports it: "exit status: 1", or "signal: 9
// (SIGKILL)", with " (core dumped)" where so.
[[nodiscard]] std::string describe_wait_status(int wait_status);

}  // namespace fixture::process
