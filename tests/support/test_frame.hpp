#pragma once
// The frame every test body opens with: take ENV_LOCK, create the temporary
// home `tmp`, install EnvGuard. Members are destroyed in reverse order, so on
// every exit path the variables are restored before the home is removed, and
// the lock is released last.

#include <string_view>

#include "support/sandbox/env_guard.hpp"
#include "support/sandbox/env_lock.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace fixture {

// The package version every test forces on the hook, and expects back in the
// sentinel and in the primer.
inline constexpr std::string_view OVERRIDE_VERSION = "9.9.9";

struct [[nodiscard]] TestFrame {
  // Waits for ENV_LOCK without a time limit of its own (each holder's waits
  // are bounded by its time limit and the run's interruption, so the lock
  // comes free once they are). While the holder is within its own limit the
  // waiting test's limit stands still; the wait gives up as soon as the run
  // is interrupted. Once it holds the lock, starts the test's time limit
  // afresh and fails the test at once, before creating anything, when the
  // run is interrupted.
  TestFrame();

  PoisonableMutex::Guard lock;
  TempDir tmp;
  EnvGuard env;
};

}  // namespace fixture
