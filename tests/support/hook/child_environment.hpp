#pragma once
// The environment a hook runs in during a test: the test process's own, with
// the sandbox's home, the forced package version and the trampoline guard set
// and the hook's own control variables removed.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process/environment_list.hpp"

namespace fixture {

// Extra (name, value) pairs for a child's environment, applied in order.
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// A snapshot of the test process's environment with, in this order: QOR_HOME,
// CLAUDE_PLUGIN_ROOT, HOME and USERPROFILE set to `home`;
// QOR_OVERRIDE_PKG_VERSION set to "9.9.9"; QOR_TRAMPOLINE_GUARD set to "1";
// YIX_ECHO_COMMUNE, YIX_SESSION_ID, YIX_HANDOFF_CHILD and YIX_SKIP_RESUME
// removed; then each of `extra_env` set, so that an extra pair overrides any
// of the above. Every other variable is passed on unchanged.
[[nodiscard]] process::EnvironmentList child_environment(const std::filesystem::path& home, const EnvPairs& extra_env);

}  // namespace fixture
