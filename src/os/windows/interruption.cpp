#include "os/interruption.hpp"

#include <windows.h>

#include "os/windows/unique_handle.hpp"
#include "os/windows/win32_error.hpp"

namespace os {

// A manual-reset event: once set, it stays signalled for every wait.
struct Interruption::State {
  UniqueHandle event;
};

Interruption::Interruption() : state_(std::make_unique<State>()) {
  // Not inheritable (no security attributes): no child keeps it.
  state_->event = UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!state_->event.valid()) throw last_win32_error("CreateEventW for the run's interruption");
}

Interruption::~Interruption() = default;

void Interruption::raise() noexcept { SetEvent(state_->event.get()); }

WaitHandle Interruption::wait_handle() const noexcept { return state_->event.get(); }

}  // namespace os
