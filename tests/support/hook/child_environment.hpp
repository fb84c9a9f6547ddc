#pragma once
// The environment a hook runs in during a test: the test process's own, with
// the sandbox's home, the forced package version and the trampoline guard set
// and the hook's own control variables removed.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/process/environment_list.hpp"

namespace fixture {

// Extra (name, value) pairs for a child's environment, applied in order.
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// One variable the fixture gives a hook run: set to `value`, or removed when
// there is none.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;

  friend bool operator==(const EnvChange&, const EnvChange&) = default;
};
using EnvChanges = std::vector<EnvChange>;

// What the fixture does to a hook run's environment, each variable once with
// the operation that wins, in the order the variables are first named:
// QOR_HOME, CLAUDE_PLUGIN_ROOT, HOME and USERPROFILE set to `home`;
// QOR_OVERRIDE_PKG_VERSION set to "9.9.9"; QOR_TRAMPOLINE_GUARD set to "1";
// YIX_ECHO_COMMUNE, YIX_SESSION_ID, YIX_HANDOFF_CHILD and YIX_SKIP_RESUME
// removed; then each of `extra_env` set, so that an extra pair overrides any
// of the above (in its place) or adds a variable at the end. This, and never
// the rest of the test process's environment, is what a transcript shows.
[[nodiscard]] EnvChanges environment_changes(const std::filesystem::path& home, const EnvPairs& extra_env);

// A snapshot of the test process's environment with `changes` applied. Every
// other variable is passed on unchanged.
[[nodiscard]] process::EnvironmentList child_environment(const EnvChanges& changes);

// child_environment(environment_changes(home, extra_env)).
[[nodiscard]] process::EnvironmentList child_environment(const std::filesystem::path& home, const EnvPairs& extra_env);

}  // namespace fixture
