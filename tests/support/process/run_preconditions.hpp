#pragma once
// What each platform's run_process() checks before it starts anything.

#include "support/process/command.hpp"
#include "support/process/run_process.hpp"

namespace fixture::process::internal {

// Throws std::invalid_argument for input given to a standard input that is
// not a pipe, and RunStopped, with no partial run, when the run is over
// before it began: `interrupted` (the caller's stop.interrupt is ready, as
// the platform waits on it) or a deadline that has passed.
void check_before_start(const Command& command, const RunOptions& options, bool interrupted);

}  // namespace fixture::process::internal
