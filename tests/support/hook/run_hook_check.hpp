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
//
// The binary is looked up afresh on each call: `QOR_BIN_EXE_yix` when set,
// else `yix` beside the running program; the build's launcher variable, when
// set, names the program that starts it. Failures read "`QOR_BIN_EXE_yix` is
// unset" (two lines), "yix binary must be built: ..." or "yix hook-check
// subprocess failed to spawn: ...".
//
// The call cannot deadlock on the child's pipes: its output and error are
// drained on two threads while a third writes the input and closes it, and
// every write end the parent holds is closed before the readers are joined
// (process/run_process.hpp gives the full account). It waits without a time
// limit for a child that neither reads its input nor exits.
[[nodiscard]] HookOutput run_hook_check(const std::filesystem::path& home, std::string_view stdin_json,
                                        const EnvPairs& extra_env = {});

}  // namespace fixture
