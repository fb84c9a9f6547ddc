#include "support/process/run_process.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "os/posix/timed_io.hpp"
#include "os/system_call.hpp"
#include "support/process/bounded_capture.hpp"
#include "support/process/pipe.hpp"
#include "support/process/pipe_io.hpp"
#include "support/process/run_preconditions.hpp"
#include "support/process/spawned_child.hpp"

namespace fixture::process {

namespace {

using Clock = std::chrono::steady_clock;

// How much one round of the loop takes from one output, so that a stream
// that never pauses cannot keep the loop from the other stream, the input,
// the child's exit or the deadline.
constexpr std::size_t ROUND_BYTES = std::size_t{256} * 1024;

bool is_readable(int fd) {
  if (fd < 0) return false;
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

// The parent's side of one stream chosen as a pipe; empty for the others.
struct PipedStream {
  Pipe pipe;
};

// Makes the pipe of a stream chosen as one, and says what the child gets.
// `child_reads` tells which end is the child's.
StreamChoice prepare(StreamChoice choice, PipedStream& piped, bool child_reads) {
  if (choice.kind() != StreamChoice::Kind::pipe) return choice;
  piped.pipe = make_pipe();
  // The parent's end only; the child's stays blocking, as programs expect of
  // their standard streams.
  set_non_blocking(child_reads ? piped.pipe.write_end : piped.pipe.read_end);
  return StreamChoice::descriptor(child_reads ? piped.pipe.read_end.get() : piped.pipe.write_end.get());
}

// One captured output on the parent's side: its read end until its end of
// input, and what came of it.
class Output {
 public:
  Output(os::UniqueFd fd, std::size_t limit, const char* name) noexcept
      : fd_(std::move(fd)), capture_(limit), name_(name) {}

  [[nodiscard]] int fd() const noexcept { return fd_.get(); }
  [[nodiscard]] bool open() const noexcept { return fd_.valid(); }

  void take(std::size_t max_bytes) {
    if (open() && drain_some(fd_.get(), capture_, max_bytes, name_) == Transfer::finished) fd_.reset();
  }

  BoundedCapture& capture() noexcept { return capture_; }

 private:
  os::UniqueFd fd_;
  BoundedCapture capture_;
  const char* name_;
};

// The parent's side of a piped input: its write end until all is written or
// the child stops reading.
class Input {
 public:
  Input(os::UniqueFd fd, std::string_view bytes) noexcept : fd_(std::move(fd)), unwritten_(bytes) {
    if (unwritten_.empty()) fd_.reset();
  }

  [[nodiscard]] int fd() const noexcept { return fd_.get(); }

  void feed() noexcept {
    if (fd_.valid() && feed_some(fd_.get(), unwritten_) == Transfer::finished) fd_.reset();
  }

 private:
  os::UniqueFd fd_;
  std::string_view unwritten_;
};

// The loop: until the child has exited and every captured output has ended,
// or `stop` ends the run.
std::optional<StopReason> pump(const SpawnedChild& child, Input& input, Output& output, Output& error,
                               const StopConditions& stop) {
  enum { child_exit, input_ready, output_ready, error_ready, interrupt };
  bool exited = false;
  // Without a pidfd nothing wakes the loop when the child exits: it asks on
  // every round, and wakes to ask at growing intervals (1 ms, 2 ms, ... up to
  // EXIT_CHECK_INTERVAL), so a short run is not made to wait and a long one
  // costs a few wake-ups a second.
  const bool asks_for_exit = child.exit_handle() < 0;
  auto exit_check = std::chrono::milliseconds(1);
  for (;;) {
    if (asks_for_exit && !exited) exited = child.exited();
    if (exited && !output.open() && !error.open()) return std::nullopt;
    // Checked on every round: with output always ready, poll() alone would
    // never report the deadline.
    if (stop.deadline && Clock::now() >= *stop.deadline) return StopReason::deadline;
    // A negative descriptor is skipped by poll(); that is how each finished
    // part leaves the set.
    std::array<pollfd, 5> fds{{{exited ? -1 : child.exit_handle(), POLLIN, 0},
                               {input.fd(), POLLOUT, 0},
                               {output.fd(), POLLIN, 0},
                               {error.fd(), POLLIN, 0},
                               {stop.interrupt, POLLIN, 0}}};
    std::optional<os::Deadline> wake = stop.deadline;
    if (asks_for_exit && !exited) {
      const auto next_check = Clock::now() + exit_check;
      if (!wake || next_check < *wake) wake = next_check;
      exit_check = std::min(exit_check * 2, EXIT_CHECK_INTERVAL);
    }
    const int ready = os::wait_ready(fds, wake);
    if (ready < 0) throw os::os_error(errno, "poll");
    // Woken to ask for the exit, or at the deadline: the next round tells.
    if (ready == 0) continue;
    // Stopping comes first: what the outputs hold is taken after the kill.
    if (fds[interrupt].revents != 0) return StopReason::interrupted;
    if (fds[child_exit].revents != 0) exited = true;
    if (fds[input_ready].revents != 0) input.feed();
    if (fds[output_ready].revents != 0) output.take(ROUND_BYTES);
    if (fds[error_ready].revents != 0) error.take(ROUND_BYTES);
  }
}

}  // namespace

CompletedProcess run_process(const Command& command, const RunOptions& options) {
  const StopConditions& stop = options.stop;
  internal::check_before_start(command, options, is_readable(stop.interrupt));

  PipedStream piped_input;
  PipedStream piped_output;
  PipedStream piped_error;
  const StandardStreams streams{prepare(options.standard_input, piped_input, true),
                                prepare(options.standard_output, piped_output, false),
                                prepare(options.standard_error, piped_error, false)};

  const Clock::time_point started = Clock::now();
  // Should anything below throw, its owner kills the child's group and reaps
  // the child on the way out.
  SpawnedChild child = spawn(command, streams);
  // The child has its own copies now. Ours must go at once: an output ends
  // only when no write end is left open anywhere.
  piped_input.pipe.read_end.reset();
  piped_output.pipe.write_end.reset();
  piped_error.pipe.write_end.reset();

  Input input(std::move(piped_input.pipe.write_end), options.input);
  Output output(std::move(piped_output.pipe.read_end), options.capture_limit, "standard output");
  Output error(std::move(piped_error.pipe.read_end), options.capture_limit, "standard error");

  std::optional<StopReason> stopped;
  WaitStatus wait_status = 0;
  Clock::time_point reaped;
  try {
    stopped = pump(child, input, output, error, stop);
    // Whether the run ended or was stopped, nothing of it may stay behind.
    // The child is not reaped yet, so its group's id cannot have been reused.
    child.kill_group();
    wait_status = child.wait();
    reaped = Clock::now();
    if (stopped) {
      // The group is dead: what the pipes hold now is all it wrote.
      output.take(FINAL_DRAIN_BYTES);
      error.take(FINAL_DRAIN_BYTES);
    }
  } catch (const std::system_error& failure) {
    // The child ran: whatever failed, it must not read as a failed start.
    throw RunFailedAfterStart(failure);
  }
  const auto duration = reaped - started;

  CompletedProcess completed{wait_status,
                             output.capture().take_bytes(),
                             error.capture().take_bytes(),
                             output.capture().dropped(),
                             error.capture().dropped(),
                             std::chrono::duration_cast<std::chrono::nanoseconds>(duration)};
  if (stopped) throw RunStopped(*stopped, std::move(completed));
  return completed;
}

}  // namespace fixture::process
