#include "support/test_frame.hpp"

#include "harness/assertions.hpp"

namespace fixture {

TestFrame::TestFrame()
    : lock(ENV_LOCK.lock()), tmp(QOR_REQUIRE_OK(TempDir())), env(tmp.path(), tmp.path(), OVERRIDE_VERSION) {}

}  // namespace fixture
