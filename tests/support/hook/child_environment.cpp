#include "support/hook/child_environment.hpp"

#include <string>
#include <string_view>

#include "support/test_frame.hpp"

namespace fixture {

namespace {

constexpr std::string_view TRAMPOLINE_GUARD = "1";

}  // namespace

process::EnvironmentList child_environment(const std::filesystem::path& home, const EnvPairs& extra_env) {
  process::EnvironmentList environment = process::EnvironmentList::snapshot();
  const std::string home_text = home.string();
  for (const std::string_view name : {"QOR_HOME", "CLAUDE_PLUGIN_ROOT", "HOME", "USERPROFILE"}) {
    environment.set(name, home_text);
  }
  environment.set("QOR_OVERRIDE_PKG_VERSION", OVERRIDE_VERSION);
  environment.set("QOR_TRAMPOLINE_GUARD", TRAMPOLINE_GUARD);
  // The hook's own control variables: a test that wants one passes it as an
  // extra pair.
  for (const std::string_view name : {"YIX_ECHO_COMMUNE", "YIX_SESSION_ID", "YIX_HANDOFF_CHILD", "YIX_SKIP_RESUME"}) {
    environment.remove(name);
  }
  for (const auto& [name, value] : extra_env) environment.set(name, value);
  return environment;
}

}  // namespace fixture
