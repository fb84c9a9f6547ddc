/*
 * Runs a test table in-process under a made-up command line, with both standard streams redirected
 * for the length of the call.
 */
#include "run_captured.hpp"

#include "fd_redirect.hpp"
#include "harness/run.hpp"
#include "os/standard_streams.hpp"

namespace harness_test {

Argv::Argv(std::vector<std::string> args) : strings_(std::move(args)) {
  strings_.insert(strings_.begin(), "demo");
  // Taken only after the insertion above, which moves the strings and would leave earlier pointers
  // dangling.
  for (const std::string& arg : strings_) pointers_.push_back(arg.c_str());
}

CapturedRun run_captured(std::span<const harness::TestRecord> tests, std::vector<std::string> args,
                         const harness::RunSettings& settings) {
  const Argv argv(std::move(args));
  CapturedRun run;
  const FdRedirect out(os::STANDARD_OUTPUT);
  const FdRedirect err(os::STANDARD_ERROR);
  run.status = harness::run_tests(tests, argv.argc(), argv.argv(), settings);
  run.out = out.text();
  run.err = err.text();
  return run;
}

}  // namespace harness_test
