/*
 * Builds the command, environment and streams of a yix run and turns what the process runner
 * reports into a ChildResult. run_yix_hook_check puts the record on standard input and goes
 * through run_child, which sets the deadline and maps both a finished and a stopped run to the
 * same result type. Callers therefore tell a hang by killed_at_bound, not by an exception.
 */
#include "yix_run.hpp"

#include <chrono>

#include "broken_pipe.hpp"
#include "os/environment.hpp"
#include "os/path_text.hpp"
#include "support/process/run_process.hpp"

namespace yix_test {

namespace process = fixture::process;

// A run killed at the bound never counts as an exit, whatever its wait status says.
bool ChildResult::exited_with(int code) const { return !killed_at_bound && process::exit_code_of(wait_status) == code; }

std::string ChildResult::status_text() const {
  if (killed_at_bound) return "killed after hanging for " + std::to_string(OUTER_BOUND.count()) + " s";
  return process::describe_wait_status(wait_status);
}

std::filesystem::path yix_binary() { return QOR_YIX_BINARY; }

// Reversing `extra` puts its last entry first: {"A=1", "A=2"} gives A=2, A=1, so getenv finds 2.
// An extra QOR_HOME likewise hides the default one added below.
std::vector<std::string> hook_environment(const std::filesystem::path& home, const std::vector<std::string>& extra) {
  // Extra entries first: getenv takes the first entry of a name.
  std::vector<std::string> environment(extra.rbegin(), extra.rend());
  const std::optional<std::string> path = os::environment_variable("PATH");
  const std::string home_text = os::utf8_of(home);
  for (std::string entry : {"QOR_HOME=" + home_text, "HOME=" + home_text, std::string("QOR_OVERRIDE_PKG_VERSION=9.9.9"),
                            "PATH=" + path.value_or("/usr/bin:/bin")}) {
    environment.push_back(std::move(entry));
  }
  return environment;
}

ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const ChildStreams& streams) {
  ignore_broken_pipe_signal();
  process::Command command;
  // at() throws std::out_of_range on an empty argv, before begin() + 1 below could step past the
  // end.
  command.program = argv.at(0);
  command.arguments.assign(argv.begin() + 1, argv.end());
  command.environment = environment;
  process::RunOptions options;
  options.input = streams.input;
  options.standard_input = streams.stdin_choice;
  options.standard_output = streams.stdout_choice;
  options.standard_error = streams.stderr_choice;
  // An absolute point in time, fixed before the start, so starting the child counts towards the
  // bound too.
  options.stop.deadline = std::chrono::steady_clock::now() + OUTER_BOUND;
  try {
    process::CompletedProcess completed = process::run_process(command, options);
    return {completed.wait_status, std::move(completed.stdout_bytes), std::move(completed.stderr_bytes), false};
  } catch (const process::RunStopped& stopped) {
    // Only the deadline can stop these runs; the partial run is there since
    // the deadline lies in the future at the start.
    const process::CompletedProcess& partial = stopped.partial().value();
    // Copied, since the exception is caught by const reference; the output captured before the
    // kill is kept for the test's messages.
    return {partial.wait_status, partial.stdout_bytes, partial.stderr_bytes, true};
  }
}

ChildResult run_yix_hook_check(const std::filesystem::path& home, std::string_view record,
                               const std::vector<std::string>& extra_env) {
  ChildStreams streams;
  streams.input = std::string(record);
  return run_child({os::utf8_of(yix_binary()), "hook-check"}, hook_environment(home, extra_env), streams);
}

}  // namespace yix_test
