#include "support/process/run_process.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

#include "os/windows/win32_error.hpp"
#include "support/process/run_preconditions.hpp"
#include "support/process/spawned_child.hpp"
#include "support/process/windows/overlapped_pipe.hpp"
#include "support/process/windows/overlapped_stream.hpp"

namespace fixture::process {

namespace {

using Clock = std::chrono::steady_clock;
using windows::InputWriter;
using windows::OutputReader;

// How much one round takes from one output, so that a stream that never
// pauses cannot keep the loop from the other stream, the input, the child's
// exit or the deadline.
constexpr std::size_t ROUND_BYTES = std::size_t{256} * 1024;

bool is_signalled(os::WaitHandle handle) {
  return handle != os::NO_WAIT_HANDLE && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

// The runner's end of one stream chosen as a pipe; empty for the others.
struct PipedStream {
  os::UniqueHandle parent_end;
  os::UniqueFd child_end;
};

StreamChoice prepare(StreamChoice choice, PipedStream& piped, bool child_reads) {
  if (choice.kind() != StreamChoice::Kind::pipe) return choice;
  windows::OverlappedPipe pipe = windows::make_overlapped_pipe(child_reads);
  piped.parent_end = std::move(pipe.parent_end);
  piped.child_end = std::move(pipe.child_end);
  return StreamChoice::descriptor(piped.child_end.get());
}

// The longest the wait may sleep before the deadline: whole milliseconds,
// rounded up so that it never wakes just short of it.
DWORD timeout_until(const std::optional<os::Deadline>& deadline) {
  if (!deadline) return INFINITE;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

// The loop: until the child has exited and every captured output has ended,
// or `stop` ends the run.
std::optional<StopReason> pump(const SpawnedChild& child, InputWriter& input, OutputReader& output, OutputReader& error,
                               const StopConditions& stop) {
  bool exited = false;
  input.feed();
  for (;;) {
    if (exited && !output.open() && !error.open()) return std::nullopt;
    // Checked on every round: with output always ready, the wait alone would
    // never report the deadline.
    if (stop.deadline && Clock::now() >= *stop.deadline) return StopReason::deadline;
    // The interrupt first: WaitForMultipleObjects reports the first of
    // several signalled handles.
    std::vector<HANDLE> handles;
    if (stop.interrupt != os::NO_WAIT_HANDLE) handles.push_back(stop.interrupt);
    if (!exited) handles.push_back(child.exit_handle());
    if (input.open()) handles.push_back(input.event());
    if (output.open()) handles.push_back(output.event());
    if (error.open()) handles.push_back(error.event());
    const DWORD woken =
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout_until(stop.deadline));
    if (woken == WAIT_FAILED) throw os::last_win32_error("WaitForMultipleObjects");
    // At the deadline: the next round tells.
    if (woken == WAIT_TIMEOUT) continue;
    // Stopping comes first: what the outputs hold is taken after the kill.
    if (is_signalled(stop.interrupt)) return StopReason::interrupted;
    // Whatever woke the wait, each part takes up what is ready, so that none
    // is starved by another that is always ready.
    if (!exited) exited = child.exited();
    input.feed();
    output.take(ROUND_BYTES);
    error.take(ROUND_BYTES);
  }
}

}  // namespace

CompletedProcess run_process(const Command& command, const RunOptions& options) {
  const StopConditions& stop = options.stop;
  internal::check_before_start(command, options, is_signalled(stop.interrupt));

  PipedStream piped_input;
  PipedStream piped_output;
  PipedStream piped_error;
  const StandardStreams streams{prepare(options.standard_input, piped_input, true),
                                prepare(options.standard_output, piped_output, false),
                                prepare(options.standard_error, piped_error, false)};

  const Clock::time_point started = Clock::now();
  // Should anything below throw, its owner ends the child's job and waits for
  // the child on the way out.
  SpawnedChild child = spawn(command, streams);
  // The child has its own copies now. Ours must go at once: an output ends
  // only when no write end is left open anywhere.
  piped_input.child_end.reset();
  piped_output.child_end.reset();
  piped_error.child_end.reset();

  std::optional<StopReason> stopped;
  WaitStatus wait_status = 0;
  Clock::time_point ended;
  std::optional<CompletedProcess> completed;
  try {
    InputWriter input(std::move(piped_input.parent_end), options.input);
    OutputReader output(std::move(piped_output.parent_end), options.capture_limit, "standard output");
    OutputReader error(std::move(piped_error.parent_end), options.capture_limit, "standard error");
    stopped = pump(child, input, output, error, stop);
    // Whether the run ended or was stopped, nothing of it may stay behind.
    child.kill_group();
    wait_status = child.wait();
    ended = Clock::now();
    if (stopped) {
      // The job is gone: what the pipes hold now is all it wrote.
      output.take_remaining(FINAL_DRAIN_BYTES);
      error.take_remaining(FINAL_DRAIN_BYTES);
    }
    completed = CompletedProcess{wait_status,
                                 output.capture().take_bytes(),
                                 error.capture().take_bytes(),
                                 output.capture().dropped(),
                                 error.capture().dropped(),
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(ended - started)};
  } catch (const std::system_error& failure) {
    // The child ran: whatever failed, it must not read as a failed start.
    throw RunFailedAfterStart(failure);
  }
  if (stopped) throw RunStopped(*stopped, std::move(*completed));
  return std::move(*completed);
}

}  // namespace fixture::process
