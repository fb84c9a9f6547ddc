#include "run_captured.hpp"

#include <unistd.h>

#include "fd_redirect.hpp"
#include "harness/run.hpp"

namespace harness_test {

Argv::Argv(std::vector<std::string> args) : strings_(std::move(args)) {
  strings_.insert(strings_.begin(), "demo");
  for (const std::string& arg : strings_) pointers_.push_back(arg.c_str());
}

CapturedRun run_captured(std::span<const harness::TestRecord> tests, std::vector<std::string> args,
                         const harness::RunSettings& settings) {
  const Argv argv(std::move(args));
  CapturedRun run;
  const FdRedirect out(STDOUT_FILENO);
  const FdRedirect err(STDERR_FILENO);
  run.status = harness::run_tests(tests, argv.argc(), argv.argv(), settings);
  run.out = out.text();
  run.err = err.text();
  return run;
}

}  // namespace harness_test
