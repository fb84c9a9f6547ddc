#pragma once
// EnvGuard sets the three plugin variables of the test process and puts them
// back exactly as they were (set, empty or unset) when the test ends.
//
// The hook does not depend on it: each hook run's environment sets the same
// values itself (child_environment). The guard is for the test process: what
// runs in it during the test (the test body, a helper that reads QOR_HOME)
// sees the test's home and version, and what runs after the test sees the
// variables as they were before it.
//
// The environment belongs to the whole process: construct and release the
// guard only while holding ENV_LOCK.
//
// The unit tests' unit_test::ScopedEnv (test_only/scoped_env.hpp) is the
// other guard; it says why both stay.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fixture {

class [[nodiscard]] EnvGuard {
 public:
  // Saves all three variables before changing any, then sets QOR_HOME and
  // CLAUDE_PLUGIN_ROOT, and sets or (when absent) removes
  // QOR_OVERRIDE_PKG_VERSION. A variable the platform refuses to change fails
  // the running test; the ones already changed are restored first.
  EnvGuard(const std::filesystem::path& plugin_home, const std::filesystem::path& plugin_root,
           std::optional<std::string_view> override_version);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  void restore() noexcept;

  // Saved values in the order of PLUGIN_VARIABLES (support/plugin_variables.hpp);
  // a value that is not valid UTF-8 counts as unset.
  std::array<std::optional<std::string>, 3> saved_;
};

}  // namespace fixture
