/*
 * Builds a hook's environment in two steps: environment_changes() makes an ordered list of
 * settings and removals, and child_environment() applies that list to a snapshot of the current
 * environment. Keeping the list separate lets a caller record exactly what was changed. Within the
 * list record() keeps one entry per name, so a later operation replaces an earlier one.
 */
#include "support/hook/child_environment.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "support/path_text.hpp"
#include "support/plugin_variables.hpp"
#include "support/test_frame.hpp"

namespace fixture {

namespace {

constexpr std::string_view TRAMPOLINE_GUARD = "1";

// Gives `name` its last operation, in the place where it was first named.
void record(EnvChanges& changes, std::string_view name, std::optional<std::string> value) {
  const auto named =
      std::find_if(changes.begin(), changes.end(), [&](const EnvChange& change) { return change.name == name; });
  if (named != changes.end()) {
    // The entry keeps its place: an extra pair for HOME changes the third entry and adds none.
    named->value = std::move(value);
  } else {
    changes.push_back({std::string(name), std::move(value)});
  }
}

}  // namespace

EnvChanges environment_changes(const std::filesystem::path& home, const EnvPairs& extra_env) {
  EnvChanges changes;
  const std::string home_text = path_text(home);
  for (const std::string_view name :
       {PLUGIN_HOME_VARIABLE, PLUGIN_ROOT_VARIABLE, std::string_view("HOME"), std::string_view("USERPROFILE")}) {
    record(changes, name, home_text);
  }
  record(changes, VERSION_OVERRIDE_VARIABLE, std::string(OVERRIDE_VERSION));
  record(changes, "QOR_TRAMPOLINE_GUARD", std::string(TRAMPOLINE_GUARD));
  // The hook's own control variables: a test that wants one passes it as an
  // extra pair.
  for (const std::string_view name : {"YIX_ECHO_COMMUNE", "YIX_SESSION_ID", "YIX_HANDOFF_CHILD", "YIX_SKIP_RESUME"}) {
    // An empty value means removal, so a value inherited from the test process does not reach the
    // child.
    record(changes, name, std::nullopt);
  }
  // This has to come last for the extra pairs to win. Among pairs with the same name the last one
  // counts, and a pair can set a variable but not remove it.
  for (const auto& [name, value] : extra_env) record(changes, name, value);
  return changes;
}

process::EnvironmentList child_environment(const EnvChanges& changes) {
  process::EnvironmentList environment = process::EnvironmentList::snapshot();
  for (const EnvChange& change : changes) {
    if (change.value) {
      environment.set(change.name, *change.value);
    } else {
      environment.remove(change.name);
    }
  }
  return environment;
}

process::EnvironmentList child_environment(const std::filesystem::path& home, const EnvPairs& extra_env) {
  return child_environment(environment_changes(home, extra_env));
}

}  // namespace fixture
