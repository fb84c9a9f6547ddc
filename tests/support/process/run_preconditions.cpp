/*
 * Refuses a run by throwing, before run_process() has made a pipe or a child; empty input passes
 * with any kind of standard input.
 */
#include "support/process/run_preconditions.hpp"

#include <chrono>
#include <optional>
#include <stdexcept>

namespace fixture::process::internal {

void check_before_start(const Command& command, const RunOptions& options, bool interrupted) {
  if (!options.input.empty() && options.standard_input.kind() != StreamChoice::Kind::pipe) {
    throw std::invalid_argument("run_process " + command.program +
                                ": input given for a standard input that is not a pipe");
  }
  // Tested before the deadline, so a run that is both interrupted and late reports the interrupt.
  if (interrupted) throw RunStopped(StopReason::interrupted, std::nullopt);
  const std::optional<os::Deadline>& deadline = options.stop.deadline;
  if (deadline && std::chrono::steady_clock::now() >= *deadline) throw RunStopped(StopReason::deadline, std::nullopt);
}

}  // namespace fixture::process::internal
