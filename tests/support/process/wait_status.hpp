#pragma once
// A wait status as people read it, for messages and transcripts: the one
// printer of every test program that starts children.

#include <string>

namespace fixture::process {

// `wait_status` as waitpid() reports it: "exit status: 1", or "signal: 9
// (SIGKILL)", with " (core dumped)" where so.
[[nodiscard]] std::string describe_wait_status(int wait_status);

}  // namespace fixture::process
