#include "support/hook/run_hook_check.hpp"

#include "harness/assertions.hpp"
#include "support/hook/binary_lookup.hpp"
#include "support/hook/child_environment.hpp"
#include "support/hook/launcher.hpp"
#include "support/process/run_process.hpp"

namespace fixture {

HookOutput run_hook_check(const std::filesystem::path& home, std::string_view stdin_json, const EnvPairs& extra_env) {
  const std::filesystem::path binary = locate_binary("yix", running_program_directory());
  process::Command command = launch_command(binary, {"hook-check"});
  command.environment = child_environment(home, extra_env).entries();

  process::CompletedProcess completed =
      QOR_REQUIRE_OK_MSG(process::run_process(command, stdin_json), "yix hook-check subprocess failed to spawn");
  return HookOutput{ExitStatus(completed.wait_status), std::move(completed.stdout_bytes),
                    std::move(completed.stderr_bytes)};
}

}  // namespace fixture
