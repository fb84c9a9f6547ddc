#include "support/hook/run_hook_check.hpp"

#include <ostream>
#include <source_location>

#include "harness/assertions.hpp"
#include "harness/output.hpp"
#include "harness/test_stop.hpp"
#include "support/hook/hook_run.hpp"
#include "support/hook/hook_transcript.hpp"

namespace fixture {

HookOutput run_hook_check(const std::filesystem::path& home, std::string_view stdin_json, const EnvPairs& extra_env,
                          std::source_location where) {
  HookRun run = [&] {
    try {
      return run_hook(home, stdin_json, extra_env, harness::current_test_stop());
    } catch (const HookRunError& error) {
      harness::fail_with_error(error.what(), where);
    }
  }();
  harness::test_output() << format_transcript(run) << std::flush;
  if (run.stopped) {
    throw harness::AssertionFailure(stop_message(run, harness::interrupting_signal()), where);
  }
  return std::move(run.output);
}

}  // namespace fixture
