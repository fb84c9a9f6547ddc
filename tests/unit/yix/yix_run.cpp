#include "yix_run.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include "support/process/run_process.hpp"
#include "support/process/wait_status.hpp"

namespace yix_test {

namespace process = fixture::process;

namespace {

// The tests write to pipes of their own whose reader, yix, may have gone;
// EPIPE is what they look for, not the end of the test program.
void ignore_sigpipe_once() {
  static const bool IGNORED = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)IGNORED;
}

}  // namespace

bool ChildResult::exited_with(int code) const {
  return !killed_at_bound && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

std::string ChildResult::status_text() const {
  if (killed_at_bound) return "killed after hanging for " + std::to_string(OUTER_BOUND.count()) + " s";
  return process::describe_wait_status(wait_status);
}

std::filesystem::path yix_binary() { return QOR_YIX_BINARY; }

std::vector<std::string> hook_environment(const std::filesystem::path& home, const std::vector<std::string>& extra) {
  // Extra entries first: getenv takes the first entry of a name.
  std::vector<std::string> environment(extra.rbegin(), extra.rend());
  const char* path = std::getenv("PATH");
  for (std::string entry :
       {"QOR_HOME=" + home.string(), "HOME=" + home.string(), std::string("QOR_OVERRIDE_PKG_VERSION=9.9.9"),
        std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")}) {
    environment.push_back(std::move(entry));
  }
  return environment;
}

ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const ChildStreams& streams) {
  ignore_sigpipe_once();
  process::Command command;
  command.program = argv.at(0);
  command.arguments.assign(argv.begin() + 1, argv.end());
  command.environment = environment;
  process::RunOptions options;
  options.input = streams.input;
  options.standard_input = streams.stdin_choice;
  options.standard_output = streams.stdout_choice;
  options.standard_error = streams.stderr_choice;
  options.stop.deadline = std::chrono::steady_clock::now() + OUTER_BOUND;
  try {
    process::CompletedProcess completed = process::run_process(command, options);
    return {completed.wait_status, std::move(completed.stdout_bytes), std::move(completed.stderr_bytes), false};
  } catch (const process::RunStopped& stopped) {
    // Only the deadline can stop these runs; the partial run is there since
    // the deadline lies in the future at the start.
    const process::CompletedProcess& partial = stopped.partial().value();
    return {partial.wait_status, partial.stdout_bytes, partial.stderr_bytes, true};
  }
}

ChildResult run_yix_hook_check(const std::filesystem::path& home, std::string_view record,
                               const std::vector<std::string>& extra_env) {
  ChildStreams streams;
  streams.input = std::string(record);
  return run_child({yix_binary().string(), "hook-check"}, hook_environment(home, extra_env), streams);
}

}  // namespace yix_test
