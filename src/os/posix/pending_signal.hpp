#pragma once
// Taking a blocked signal that is pending on the calling thread, without
// waiting when none is: Linux's sigtimedwait() with a zero timeout (linux/),
// or sigpending() and, only when the signal is there, sigwait() (posix/;
// macOS has no sigtimedwait()). For the POSIX backends, the process runner
// and the tests.

namespace os {

// Takes `signal`, which the calling thread blocks, off the thread if it is
// pending, so that unblocking it later delivers nothing. Returns at once
// when it is not pending.
void discard_pending_signal(int signal) noexcept;

}  // namespace os
