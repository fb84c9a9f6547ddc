#include "support/sandbox/env_lock.hpp"

#include <exception>

namespace fixture {

PoisonableMutex::Guard::Guard(PoisonableMutex& owner, const std::function<void()>& while_waiting)
    : owner_(owner), lock_(owner.mutex_, std::defer_lock), exceptions_when_taken_(std::uncaught_exceptions()) {
  // Nothing is held when `while_waiting` throws, and this guard never
  // existed, so giving up the wait poisons nothing.
  while (!lock_.try_lock_for(WAIT_STEP)) while_waiting();
}

PoisonableMutex::Guard::~Guard() {
  if (std::uncaught_exceptions() > exceptions_when_taken_) owner_.poisoned_.store(true);
}

}  // namespace fixture
