#pragma once
// The interruption of a run, raised once by whoever learns of it (the thread
// that takes the signals) and seen by every wait of the run at once, as the
// platform waits: a descriptor that poll() reports readable on POSIX, an
// event that WaitForMultipleObjects() reports signalled on Windows.

#include <memory>

#include "os/wait_handle.hpp"

namespace os {

class [[nodiscard]] Interruption final {
 public:
  // Not raised. Throws std::system_error naming what could not be made (the
  // pipe, the event).
  Interruption();
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;
  Interruption(Interruption&&) = delete;
  Interruption& operator=(Interruption&&) = delete;

  // Makes wait_handle() ready for good, for the waits under way and those
  // to come. From any thread; a second call changes nothing.
  void raise() noexcept;

  // Ready (readable, signalled) once raise() has been called, and from then
  // on; valid while the object lives. Wait on it; never read from it or
  // close it. No child process inherits it.
  [[nodiscard]] WaitHandle wait_handle() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace os
