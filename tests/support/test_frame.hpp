#pragma once
// The frame every test body opens with: take ENV_LOCK, create the temporary
// home `tmp`, install EnvGuard. Members are destroyed in reverse order, so on
// every exit path the variables are restored before the home is removed, and
// the lock is released last.

#include "support/override_version.hpp"
#include "support/sandbox/env_guard.hpp"
#include "support/sandbox/env_lock.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace fixture {

struct [[nodiscard]] TestFrame {
  TestFrame();

  PoisonableMutex::Guard lock;
  TempDir tmp;
  EnvGuard env;
};

}  // namespace fixture
