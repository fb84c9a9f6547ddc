/*
 * Runs the hook through run_hook() and turns what went wrong into the end of the running test, so
 * that a caller gets an output only from a run that was neither stopped nor cut.
 */
#include "support/hook/run_hook_check.hpp"

#include <new>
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
  HookCheckConditions conditions;
  conditions.stop = harness::current_test_stop();
  return run_hook_check_under(conditions, home, stdin_json, extra_env, where);
}

HookOutput run_hook_check_under(const HookCheckConditions& conditions, const std::filesystem::path& home,
                                std::string_view stdin_json, const EnvPairs& extra_env, std::source_location where) {
  // The lambda lets `run` be initialized from inside a try; neither handler may come back, as no
  // value would follow.
  HookRun run = [&] {
    try {
      return run_hook(home, stdin_json, extra_env, conditions.stop, conditions.capture_limit);
    } catch (const HookRunError& error) {
      harness::fail_with_error(error.what(), where);
    } catch (const std::bad_alloc&) {
      // Judging an empty or partial capture instead could pass a hook that
      // printed what it must not.
      harness::fail_with_error("yix hook-check output could not be kept: out of memory (std::bad_alloc)", where);
    }
  }();
  // Flushed before the verdicts below, so that a run about to fail leaves its transcript too.
  harness::test_output() << format_transcript(run) << std::flush;
  // Checked before the cut: a run both stopped and cut is reported as stopped.
  if (run.stopped) {
    throw harness::AssertionFailure(stop_message(run, conditions.interrupting_signal()), where);
  }
  if (std::optional<std::string> message = cut_message(run)) {
    throw harness::AssertionFailure(std::move(*message), where);
  }
  // A returned member is copied unless moved by hand.
  return std::move(run.output);
}

}  // namespace fixture
