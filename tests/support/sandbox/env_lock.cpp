#include "support/sandbox/env_lock.hpp"

#include <exception>
#include <mutex>

namespace fixture {

PoisonableMutex::Guard::Guard(PoisonableMutex& owner, const std::function<void()>& while_waiting)
    : owner_(owner), exceptions_when_taken_(std::uncaught_exceptions()) {
  std::unique_lock state(owner.state_mutex_);
  while (!owner.released_.wait_for(state, WAIT_STEP, [&] { return !owner.held_; })) {
    // Nothing is held when `while_waiting` throws, and this guard never
    // existed, so giving up the wait poisons nothing.
    state.unlock();
    while_waiting();
    state.lock();
  }
  owner.held_ = true;
}

PoisonableMutex::Guard::~Guard() {
  if (std::uncaught_exceptions() > exceptions_when_taken_) owner_.poisoned_.store(true);
  {
    const std::lock_guard state(owner_.state_mutex_);
    owner_.held_ = false;
  }
  owner_.released_.notify_one();
}

}  // namespace fixture
