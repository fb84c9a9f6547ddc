/*
 * Runs the hook once and gathers what a transcript or a failure message needs. run_hook() fills a
 * HookRun in order: binary, launcher, environment, the home before, the child's result, the home
 * after. Failures to locate, start or wait become HookRunError, while a stopped run or a cut
 * stream comes back as data. stop_message() and cut_message() later turn that data into text.
 */
#include "support/hook/hook_run.hpp"

#include <fmt/format.h>

#include "harness/debug_form.hpp"
#include "os/signal_name.hpp"
#include "support/hook/launcher.hpp"

namespace fixture {

namespace {

// Translates both lookup failures into HookRunError, so that callers of run_hook() have one type
// to catch and tell the cases apart by kind().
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
  run.stdout_dropped = completed.stdout_dropped;
  run.stderr_dropped = completed.stderr_dropped;
}

}  // namespace

HookRun run_hook(const std::filesystem::path& home, std::string_view stdin_json, const EnvPairs& extra_env,
                 const harness::TestStop& stop, std::size_t capture_limit) {
  HookRun run;
  run.binary = locate_yix();
  run.launcher = launcher_from_environment();
  process::Command command = launch_command(run.binary.path, {"hook-check"}, run.launcher);
  run.environment = environment_changes(home, extra_env);
  // The child's environment is built from the recorded list, so what the transcript shows is what
  // was applied.
  command.environment = child_environment(run.environment).entries();
  run.command_line = command_line_of(command);
  run.home = home;
  std::error_code no_directory;
  // The error_code overload leaves the path empty instead of throwing when the directory cannot be
  // determined.
  run.working_directory = std::filesystem::current_path(no_directory);
  run.stdin_bytes = stdin_json;
  run.time_limit = stop.time_limit;
  run.capture_limit = capture_limit;

  // Taken as the last step before the start, so that differences from the later snapshot fall
  // within the run.
  run.home_before = take_home_snapshot(home);
  try {
    process::RunOptions options;
    options.input = stdin_json;
    options.capture_limit = capture_limit;
    options.stop = {stop.deadline, stop.interrupt};
    take_completed(run, process::run_process(command, options));
  } catch (const process::RunStopped& stopped) {
    run.stopped = stopped.reason();
    run.started = stopped.partial().has_value();
    // When the child never started, `output` keeps its default status of 0, so a caller must check
    // `started` or `stopped` before trusting a success.
    if (run.started) take_completed(run, *stopped.partial());
  } catch (const process::RunFailedAfterStart& error) {
    throw HookRunError(HookRunError::Kind::run_failed,
                       fmt::format("yix hook-check was started but could not be waited for: {}; its process group "
                                   "was killed",
                                   harness::debug_form(error)));
  } catch (const std::system_error& error) {
    std::string message = fmt::format("yix hook-check subprocess failed to spawn: {}", harness::debug_form(error));
    // A launcher that cannot be started is the variable's fault, not yix's.
    if (run.launcher) {
      message +=
          fmt::format("; it was started through the launcher set in {} (fix or unset it)", launcher_variable_name());
    }
    throw HookRunError(HookRunError::Kind::spawn_failed, message);
  }
  // A stopped run gets here as well; only a run that throws has no second snapshot.
  run.home_after = take_home_snapshot(home);
  return run;
}

std::string stop_message(const HookRun& run, int signal) {
  const std::string limit = run.time_limit ? fmt::format("{} s", run.time_limit->count()) : "its limit";
  // Call this only for a run with `stopped` set: an empty reason would be worded as an
  // interruption. `signal` plays no part in the deadline messages.
  if (run.stopped == process::StopReason::deadline) {
    return run.started ? fmt::format("yix hook-check timed out after {}; killed its process group", limit)
                       : fmt::format("yix hook-check not started: the test's time limit of {} had run out", limit);
  }
  return run.started
             ? fmt::format("yix hook-check interrupted by {}; killed its process group", os::signal_name(signal))
             : fmt::format("yix hook-check not started: the run was interrupted by {}", os::signal_name(signal));
}

std::optional<std::string> cut_message(const HookRun& run) {
  const bool stdout_cut = run.stdout_dropped > 0;
  const bool stderr_cut = run.stderr_dropped > 0;
  // One dropped byte is enough to count a stream as cut.
  if (!stdout_cut && !stderr_cut) return std::nullopt;
  const char* streams = stdout_cut && stderr_cut ? "stdout and stderr" : stdout_cut ? "stdout" : "stderr";
  return fmt::format(
      "yix hook-check wrote more than {} to {}; the rest was drained and dropped, so the verdict cannot rest on it",
      shown_size(run.capture_limit), streams);
}

std::string shown_size(std::size_t bytes) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  // 16777216 bytes gives "16 MiB" and 1572864, which is one and a half, gives "1572864 bytes".
  // Without the test for 0, nothing would be shown as "0 MiB".
  if (bytes != 0 && bytes % mebibyte == 0) return fmt::format("{} MiB", bytes / mebibyte);
  return fmt::format("{} bytes", bytes);
}

}  // namespace fixture
