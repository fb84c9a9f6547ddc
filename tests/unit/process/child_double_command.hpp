#pragma once
// The command that starts child_double (tests/test_only) with `actions`, for
// the runner's tests: the test process's environment and CHILD_DOUBLE_ACTIONS.

#include <string>

#include "support/process/command.hpp"
#include "support/process/environment_list.hpp"

namespace process_test {

inline fixture::process::Command child_double(const std::string& actions) {
  fixture::process::EnvironmentList environment = fixture::process::EnvironmentList::snapshot();
  environment.set("CHILD_DOUBLE_ACTIONS", actions);
  fixture::process::Command command;
  command.program = CHILD_DOUBLE_PATH;
  command.environment = environment.entries();
  return command;
}

}  // namespace process_test
