// The Windows side of DemoRun: a console control event raised in the demo's
// console for the demo's process group, as a user's Ctrl+C (or Ctrl+Break)
// there would raise it. The process runner starts the demo with a console
// of its own and a process group of its own, so the event is raised there
// alone: this process borrows the demo's console for the call, and has
// none afterwards.
#include <windows.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include "os/windows/win32_error.hpp"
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

// While it lives, this process is attached to the console of process `pid`
// and takes no Ctrl+C of its own.
class BorrowedConsole {
 public:
  explicit BorrowedConsole(DWORD pid) {
    FreeConsole();
    if (!AttachConsole(pid)) throw os::last_win32_error("AttachConsole to the demo " + std::to_string(pid));
  }
  ~BorrowedConsole() { FreeConsole(); }
  BorrowedConsole(const BorrowedConsole&) = delete;
  BorrowedConsole& operator=(const BorrowedConsole&) = delete;
};

}  // namespace

void DemoRun::send(int signal) const {
  const DWORD event = console_event_of(signal);
  if (!child_) return;
  const BorrowedConsole console(child_->pid());
  // The demo leads its process group: its id is the group's.
  if (!GenerateConsoleCtrlEvent(event, child_->pid())) {
    throw os::last_win32_error("GenerateConsoleCtrlEvent for the demo " + std::to_string(child_->pid()));
  }
}

}  // namespace harness_test
