// The Windows side of DemoRun: a console control event raised in the
// demo's console for the demo's process group, as a user's Ctrl+C (or
// Ctrl+Break) there would raise it. The process runner starts the demo with
// a console of its own and a process group of its own, so the event reaches
// the demo alone. A helper process raises it (console_interrupt.cpp): this
// one keeps its own console.
#include <windows.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>

#include "os/environment.hpp"
#include "support/process/run_process.hpp"
#include "support/process/wait_status.hpp"
#include "test_only/demo_run.hpp"

namespace harness_test {
namespace {

DWORD console_event_of(int signal) {
  switch (signal) {
    case SIGINT: return CTRL_C_EVENT;
    case SIGBREAK: return CTRL_BREAK_EVENT;
    default:
      throw std::invalid_argument("signal " + std::to_string(signal) +
                                  " has no console control event; send SIGINT or SIGBREAK");
  }
}

}  // namespace

void DemoRun::send(int signal) const {
  const DWORD event = console_event_of(signal);
  if (!child_) return;
  fixture::process::Command command;
  command.program = CONSOLE_INTERRUPT_PATH;
  command.arguments = {std::to_string(child_->pid()), std::to_string(event)};
  command.environment = os::environment_entries();
  fixture::process::RunOptions options;
  options.standard_input = fixture::process::StreamChoice::null_device();
  // An outer bound against a hang, not a timing check.
  options.stop.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const fixture::process::CompletedProcess raised = fixture::process::run_process(command, options);
  if (fixture::process::exit_code_of(raised.wait_status) != 0) {
    throw std::runtime_error("console_interrupt " + command.arguments[0] + " " + command.arguments[1] + ": " +
                             fixture::process::describe_wait_status(raised.wait_status) + ": " + raised.stderr_bytes);
  }
}

}  // namespace harness_test
