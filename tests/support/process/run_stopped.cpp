/*
 * Words the exception's message from the reason and from whether a partial result came with it,
 * which tells a killed child from one never started.
 */
#include "support/process/run_process.hpp"

#include <string>
#include <utility>

namespace fixture::process {

namespace {

std::string stop_description(StopReason reason, bool started) {
  std::string text = reason == StopReason::deadline ? "run reached its deadline" : "run was interrupted";
  text += started ? "; killed the child's process group" : " before the child was started";
  return text;
}

}  // namespace

// The base is initialised before the members, so has_value() is asked before `partial` is moved
// from.
RunStopped::RunStopped(StopReason reason, std::optional<CompletedProcess> partial)
    : std::runtime_error(stop_description(reason, partial.has_value())),
      reason_(reason),
      partial_(std::move(partial)) {}

}  // namespace fixture::process
