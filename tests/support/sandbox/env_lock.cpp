#include "support/sandbox/env_lock.hpp"

#include <exception>

namespace fixture {

PoisonableMutex::Guard::Guard(PoisonableMutex& owner)
    : owner_(owner), lock_(owner.mutex_), exceptions_when_taken_(std::uncaught_exceptions()) {}

PoisonableMutex::Guard::~Guard() {
  if (std::uncaught_exceptions() > exceptions_when_taken_) owner_.poisoned_.store(true);
}

}  // namespace fixture
