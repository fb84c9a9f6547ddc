#include "support/hook/hook_run.hpp"

#include <fmt/format.h>

#include "harness/debug_form.hpp"
#include "support/hook/launcher.hpp"

namespace fixture {

namespace {

BinaryLocation locate_yix() {
  try {
    return locate_binary("yix", running_program_directory());
  } catch (const BinaryUnsetError& error) {
    throw HookRunError(HookRunError::Kind::binary_unset, error.what());
  } catch (const std::system_error& error) {
    throw HookRunError(HookRunError::Kind::binary_unusable,
                       fmt::format("yix binary must be built: {}", harness::debug_form(error)));
  }
}

std::vector<std::string> command_line_of(const process::Command& command) {
  std::vector<std::string> line{command.program};
  line.insert(line.end(), command.arguments.begin(), command.arguments.end());
  return line;
}

void take_completed(HookRun& run, process::CompletedProcess completed) {
  run.output = HookOutput{ExitStatus(completed.wait_status), std::move(completed.stdout_bytes),
                          std::move(completed.stderr_bytes)};
  run.duration = completed.duration;
}

}  // namespace

HookRun run_hook(const std::filesystem::path& home, std::string_view stdin_json, const EnvPairs& extra_env,
                 const harness::TestStop& stop) {
  HookRun run;
  run.binary = locate_yix();
  run.launcher = launcher_from_environment();
  process::Command command = launch_command(run.binary.path, {"hook-check"}, run.launcher);
  command.environment = child_environment(home, extra_env).entries();
  run.command_line = command_line_of(command);
  run.stdin_bytes = stdin_json;
  run.time_limit = stop.time_limit;

  try {
    take_completed(run, process::run_process(command, stdin_json, {stop.deadline, stop.interrupt_fd}));
  } catch (const process::RunStopped& stopped) {
    run.stopped = stopped.reason();
    run.started = stopped.partial().has_value();
    if (run.started) take_completed(run, *stopped.partial());
  } catch (const std::system_error& error) {
    throw HookRunError(HookRunError::Kind::spawn_failed,
                       fmt::format("yix hook-check subprocess failed to spawn: {}", harness::debug_form(error)));
  }
  return run;
}

std::string stop_message(const HookRun& run, int signal) {
  const std::string limit = run.time_limit ? fmt::format("{} s", run.time_limit->count()) : "its limit";
  if (run.stopped == process::StopReason::deadline) {
    return run.started ? fmt::format("yix hook-check timed out after {}; killed its process group", limit)
                       : fmt::format("yix hook-check not started: the test's time limit of {} had run out", limit);
  }
  return run.started ? fmt::format("yix hook-check interrupted by {}; killed its process group", signal_name(signal))
                     : fmt::format("yix hook-check not started: the run was interrupted by {}", signal_name(signal));
}

}  // namespace fixture
