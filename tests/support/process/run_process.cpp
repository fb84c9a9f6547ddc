#include "support/process/run_process.hpp"

#include <poll.h>

#include <array>
#include <thread>

#include "support/process/event_fd.hpp"
#include "support/process/pipe.hpp"
#include "support/process/pipe_io.hpp"
#include "support/process/spawned_child.hpp"

namespace fixture::process {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t READER_COUNT = 2;

std::string stop_description(StopReason reason, bool started) {
  std::string text = reason == StopReason::deadline ? "run reached its deadline" : "run was interrupted";
  text += started ? "; killed the child's process group" : " before the child was started";
  return text;
}

// The writer and the two readers. Their owner signals `cancel` and joins
// them when it goes, whatever the path.
class [[nodiscard]] Helpers final {
 public:
  Helpers() = default;
  ~Helpers() { finish(); }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  void start(posix::UniqueFd input, std::string_view bytes, posix::UniqueFd output, posix::UniqueFd error) {
    writer_ = std::jthread(
        [this, fd = std::move(input), bytes]() mutable { write_all_then_close(std::move(fd), bytes, cancel_.fd()); });
    stdout_reader_ = std::jthread([this, fd = std::move(output)]() mutable {
      stdout_bytes_ = read_to_end(std::move(fd), cancel_.fd());
      readers_done_.signal();
    });
    stderr_reader_ = std::jthread([this, fd = std::move(error)]() mutable {
      stderr_bytes_ = read_to_end(std::move(fd), cancel_.fd());
      readers_done_.signal();
    });
  }

  // Ends the helpers (readers take what their pipe still holds) and joins
  // them. Call once the child is gone, so that nothing more can come.
  void finish() noexcept {
    cancel_.signal();
    for (std::jthread* thread : {&writer_, &stdout_reader_, &stderr_reader_}) {
      if (thread->joinable()) thread->join();
    }
  }

  [[nodiscard]] int readers_done_fd() const noexcept { return readers_done_.fd(); }
  [[nodiscard]] std::uint64_t take_readers_done() noexcept { return readers_done_.take(); }
  // What the readers collected; after finish() only.
  [[nodiscard]] std::string take_stdout() noexcept { return std::move(stdout_bytes_); }
  [[nodiscard]] std::string take_stderr() noexcept { return std::move(stderr_bytes_); }

 private:
  std::string stdout_bytes_;
  std::string stderr_bytes_;
  EventFd cancel_;
  EventFd readers_done_;
  std::jthread writer_;
  std::jthread stdout_reader_;
  std::jthread stderr_reader_;
};

bool is_readable(int fd) {
  if (fd < 0) return false;
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

// Waits until the child has exited and both readers are done, or until
// `stop` ends the wait.
std::optional<StopReason> wait_for_end(const SpawnedChild& child, Helpers& helpers, const StopConditions& stop) {
  enum { child_exit, readers, interrupt };
  std::array<pollfd, 3> fds{
      {{child.exit_fd(), POLLIN, 0}, {helpers.readers_done_fd(), POLLIN, 0}, {stop.interrupt_fd, POLLIN, 0}}};
  std::uint64_t readers_done = 0;
  while (fds[child_exit].fd >= 0 || fds[readers].fd >= 0) {
    if (poll_until(fds, stop.deadline) == 0) return StopReason::deadline;
    // A poll entry with a negative descriptor is skipped; that is how each
    // finished wait leaves the set.
    if (fds[child_exit].revents != 0) fds[child_exit].fd = -1;
    if (fds[readers].revents != 0) {
      readers_done += helpers.take_readers_done();
      if (readers_done >= READER_COUNT) fds[readers].fd = -1;
    }
    if (fds[interrupt].revents != 0 && (fds[child_exit].fd >= 0 || fds[readers].fd >= 0)) {
      return StopReason::interrupted;
    }
  }
  return std::nullopt;
}

}  // namespace

RunStopped::RunStopped(StopReason reason, std::optional<CompletedProcess> partial)
    : std::runtime_error(stop_description(reason, partial.has_value())),
      reason_(reason),
      partial_(std::move(partial)) {}

CompletedProcess run_process(const Command& command, std::string_view input, const StopConditions& stop) {
  if (is_readable(stop.interrupt_fd)) throw RunStopped(StopReason::interrupted, std::nullopt);
  if (stop.deadline && Clock::now() >= *stop.deadline) throw RunStopped(StopReason::deadline, std::nullopt);

  Pipe input_pipe = make_pipe();
  Pipe output_pipe = make_pipe();
  Pipe error_pipe = make_pipe();
  // The parent's ends only; the helpers wait in poll(), never in a transfer.
  set_non_blocking(input_pipe.write_end);
  set_non_blocking(output_pipe.read_end);
  set_non_blocking(error_pipe.read_end);

  // Declared before the child so that, should anything throw, the child's
  // group is killed and the child reaped before the helpers are joined.
  Helpers helpers;
  const Clock::time_point started = Clock::now();
  SpawnedChild child =
      spawn(command, {input_pipe.read_end.get(), output_pipe.write_end.get(), error_pipe.write_end.get()});
  // The child has its own copies now. Ours must go at once: a reader sees end
  // of input only when no write end is left open anywhere.
  input_pipe.read_end.reset();
  output_pipe.write_end.reset();
  error_pipe.write_end.reset();
  helpers.start(std::move(input_pipe.write_end), input, std::move(output_pipe.read_end),
                std::move(error_pipe.read_end));

  const std::optional<StopReason> stopped = wait_for_end(child, helpers, stop);
  // Whether the run ended or was stopped, nothing of it may stay behind. The
  // child is not reaped yet, so its group's id cannot have been reused.
  child.kill_group();
  const int wait_status = child.wait();
  const auto duration = Clock::now() - started;
  helpers.finish();

  CompletedProcess completed{wait_status, helpers.take_stdout(), helpers.take_stderr(),
                             std::chrono::duration_cast<std::chrono::nanoseconds>(duration)};
  if (stopped) throw RunStopped(*stopped, std::move(completed));
  return completed;
}

}  // namespace fixture::process
