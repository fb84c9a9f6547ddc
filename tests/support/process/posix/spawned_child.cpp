/*
 * Turns a command and its three stream choices into a running child, then owns that child until it
 * is reaped. The spawn step builds null-terminated argument and environment arrays and a setup per
 * stream, and hands them to start_child(). Afterwards pid_ carries the ownership: above 0 there is
 * a child to kill and reap, and 0 means it was moved away or waited for. A group kill therefore
 * has to come before wait(), which gives up the pid.
 */
#include "support/process/spawned_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "os/system_call.hpp"
#include "support/process/child_start.hpp"
#include "support/process/start_child.hpp"

namespace fixture::process {

namespace {

// The exec family takes `char* const[]` for historical reasons and never
// writes through it; the strings outlive the call.
std::vector<char*> null_terminated(const std::vector<std::string>& strings, const std::string* first = nullptr) {
  std::vector<char*> pointers;
  // Two extra slots, for `first` and the closing null: program "sh" with arguments "-c" and "ls"
  // fills 2 + 2 = 4.
  pointers.reserve(strings.size() + 2);
  if (first != nullptr) pointers.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The caller's descriptors numbered 0 to 2 are copied above 2 first, so that
// connecting one stream never overwrites the source of another; the copies
// live in `holders` until the start.
std::array<StreamSetup, 3> stream_setups(StandardStreams streams, std::vector<os::UniqueFd>& holders) {
  const StreamChoice choices[] = {streams.input, streams.output, streams.error};
  std::array<StreamSetup, 3> setups{};
  for (std::size_t target = 0; target < setups.size(); ++target) {
    const StreamChoice& choice = choices[target];
    switch (choice.kind()) {
      case StreamChoice::Kind::pipe:
        throw std::invalid_argument("spawn: a pipe must be given as the descriptor of its child's end");
      case StreamChoice::Kind::descriptor: {
        int source = choice.fd();
        // With input from 2 and error from 0, connecting input first would overwrite 0 before
        // error is copied from it; both sources are therefore duplicated to 3 or above.
        if (source >= 0 && source <= 2) {
          holders.emplace_back(::fcntl(source, F_DUPFD_CLOEXEC, 3));
          os::check_errno(holders.back().get(), "fcntl F_DUPFD_CLOEXEC " + std::to_string(source));
          source = holders.back().get();
        }
        setups[target] = {StreamSetup::Kind::copy, source};
        break;
      }
      case StreamChoice::Kind::null_device: setups[target] = {StreamSetup::Kind::null_device, -1}; break;
      case StreamChoice::Kind::closed: setups[target] = {StreamSetup::Kind::closed, -1}; break;
    }
  }
  return setups;
}

}  // namespace

SpawnedChild::~SpawnedChild() {
  if (pid_ <= 0) return;
  // Killed first, since waitpid() would otherwise block for as long as the child cared to run.
  kill_group();
  int status = 0;
  os::retry_on_eintr([&] { return ::waitpid(pid_, &status, 0); });
}

SpawnedChild::SpawnedChild(SpawnedChild&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), hold_(std::move(other.hold_)) {}

os::WaitHandle SpawnedChild::exit_handle() const noexcept { return hold_.get(); }

void SpawnedChild::kill_group() const noexcept {
  // A pid of 0 would make kill() signal the caller's own process group.
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
}

WaitStatus SpawnedChild::wait() {
  // Cleared before waiting, so that even if waitpid() fails and this throws, the destructor
  // neither signals nor waits for that pid again.
  const pid_t pid = std::exchange(pid_, 0);
  hold_.reset();
  int status = 0;
  os::check_errno(os::retry_on_eintr([&] { return ::waitpid(pid, &status, 0); }), "waitpid " + std::to_string(pid));
  return status;
}

bool SpawnedChild::exited() const {
  if (hold_.valid()) {
    pollfd entry{hold_.get(), POLLIN, 0};
    const int ready = os::retry_on_eintr([&] { return ::poll(&entry, 1, 0); });
    os::check_errno(ready, "poll the pidfd of " + std::to_string(pid_));
    return ready > 0;
  }
  // si_pid stays 0 when the child is still running (WNOHANG).
  siginfo_t info{};
  // WNOWAIT leaves an exited child unreaped: its pid stays reserved for kill_group(), and wait()
  // can still collect the status.
  os::check_errno(
      os::retry_on_eintr([&] { return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT); }),
      "waitid " + std::to_string(pid_));
  return info.si_pid != 0;
}

SpawnedChild spawn(const Command& command, StandardStreams streams) {
  // Lives until start_child() has returned, because the stream setups hold only the numbers of
  // these descriptors.
  std::vector<os::UniqueFd> holders;
  const std::vector<char*> argv = null_terminated(command.arguments, &command.program);
  const std::vector<char*> envp = null_terminated(command.environment);
  const ChildStart start{.program = command.program,
                         .search_path = command.search_path,
                         .argv = argv.data(),
                         .envp = envp.data(),
                         .streams = stream_setups(streams, holders)};
  return start_child(start);
}

}  // namespace fixture::process
