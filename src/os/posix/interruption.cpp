#include "os/interruption.hpp"

#include <atomic>

#include "os/pipe.hpp"
#include "os/system_call.hpp"

namespace os {

// A pipe that nobody reads: one byte written makes its read end readable
// for as long as it is open.
struct Interruption::State {
  Pipe pipe = make_pipe("the run's interruption");
  std::atomic<bool> raised{false};
};

Interruption::Interruption() : state_(std::make_unique<State>()) {}

Interruption::~Interruption() = default;

void Interruption::raise() noexcept {
  if (state_->raised.exchange(true)) return;
  // An empty pipe has room for the byte, so the write cannot fail or block.
  (void)write_all(state_->pipe.write_end.get(), "x");
}

WaitHandle Interruption::wait_handle() const noexcept { return state_->pipe.read_end.get(); }

}  // namespace os
