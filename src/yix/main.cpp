// Entry of the yix hook binary: the command line, and the one place that
// touches the process's real streams, environment and exit status.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <string>

#include "posix/system_call.hpp"
#include "yix/hook_check.hpp"
#include "yix/version.hpp"

namespace {

constexpr int exit_success = 0;
constexpr int exit_usage = 2;

int run_hook_check() {
  const yix::RecordInput input = yix::read_record_input(STDIN_FILENO);
  const yix::HookSettings settings = yix::read_settings([](const char* name) { return std::getenv(name); });
  const yix::HookReply reply = yix::hook_check(input, settings);
  if (!reply.out.empty()) {
    // A host that stops reading must not turn the hook into a failure by
    // SIGPIPE; the write error is dropped like any other output error.
    ::signal(SIGPIPE, SIG_IGN);
    (void)posix::write_all(STDOUT_FILENO, reply.out);
  }
  (void)posix::write_all(STDERR_FILENO, reply.err);
  // Success on every path: a failing hook would block the agent's tool use.
  return exit_success;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The command-line hook of the QOR plugin.", "yix"};
  app.set_version_flag("--version", "yix " + std::string(yix::build_version()));
  CLI::App* hook_check =
      app.add_subcommand("hook-check",
                         "Answer the agent host before a tool use: read the hook record on standard input and, "
                         "on the first run of this version, offer the getting-started primer.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& request) {
    return app.exit(request);
  } catch (const CLI::CallForVersion& request) {
    return app.exit(request);
  } catch (const CLI::ParseError& error) {
    std::cerr << "yix: " << error.what() << "\n\n" << app.help();
    return exit_usage;
  }
  if (*hook_check) return run_hook_check();
  std::cerr << "yix: a subcommand is required\n\n" << app.help();
  return exit_usage;
}
