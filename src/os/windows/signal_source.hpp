#pragma once
// The wait of os::SignalWait on Windows: the console's control events,
// taken by a console control handler and handed to the wait's thread as
// the signals they stand for. Not for use outside the os layer.

#include <memory>
#include <span>

namespace os {

class SignalSource final {
 public:
  // For `signals`, among SIGINT, SIGBREAK and SIGTERM; installs the
  // handler. Throws std::system_error naming what could not be made.
  explicit SignalSource(std::span<const int> signals);
  // Removes the handler.
  ~SignalSource();
  SignalSource(const SignalSource&) = delete;
  SignalSource& operator=(const SignalSource&) = delete;

  // The next event of the set, as its signal, waited for without bound,
  // each taken once; 0 once stop() has been called. One thread calls it,
  // and stops calling at the first 0. An event that comes once stop() has
  // been called goes on to the next handler: the system's ends the process.
  [[nodiscard]] int next() noexcept;
  // Ends the wait of next(), under way or to come. From any thread, once.
  void stop() noexcept;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace os
