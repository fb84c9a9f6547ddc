#include "os/posix/signal_source.hpp"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>

#include "os/pipe.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"

namespace os {

// The signals are read from a signalfd; stop() wakes the poll through a pipe.
struct SignalSource::State {
  UniqueFd signals;
  Pipe stop;
};

SignalSource::SignalSource(std::span<const int> signals) : state_(std::make_unique<State>()) {
  state_->stop = make_pipe("the signal wait's stop");
  const sigset_t set = signal_set(signals);
  state_->signals = UniqueFd(::signalfd(-1, &set, SFD_CLOEXEC));
  check_errno(state_->signals.get(), "signalfd for the waited signals");
}

SignalSource::~SignalSource() = default;

int SignalSource::next() noexcept {
  std::array<pollfd, 2> fds = {pollfd{state_->signals.get(), POLLIN, 0},
                               pollfd{state_->stop.read_end.get(), POLLIN, 0}};
  for (;;) {
    // No bound: stop() ends this wait through the pipe.
    if (retry_on_eintr([&] { return ::poll(fds.data(), fds.size(), -1); }) < 0) return 0;
    // Stopping comes first: a signal that came too stays pending.
    if (fds[1].revents != 0) return 0;
    signalfd_siginfo info{};
    if (retry_on_eintr([&] { return ::read(state_->signals.get(), &info, sizeof info); }) ==
        static_cast<ssize_t>(sizeof info)) {
      return static_cast<int>(info.ssi_signo);
    }
  }
}

void SignalSource::stop() noexcept {
  // A pipe with room never fails this write; were it to, the thread would
  // wait on for a signal, and nothing better could be done here.
  (void)write_all(state_->stop.write_end.get(), "x");
}

}  // namespace os
