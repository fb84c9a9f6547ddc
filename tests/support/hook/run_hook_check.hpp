#pragma once
// Runs `yix hook-check` once as a child process inside a test's sandbox.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/hook/hook_output.hpp"

namespace fixture {

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// Starts `yix hook-check` with the test process's environment plus the fixed
// sandbox settings for `home` (then `extra_env`, in order, last one wins),
// writes `stdin_json` to its standard input and closes it, collects both
// output streams and waits for the exit. A non-zero exit is returned in
// `status`; a binary that cannot be found or started fails the running test.
[[nodiscard]] HookOutput run_hook_check(const std::filesystem::path& home, std::string_view stdin_json,
                                        const EnvPairs& extra_env = {});

}  // namespace fixture
