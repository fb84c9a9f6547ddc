#include <windows.h>

#include "interrupt_wait.hpp"

namespace harness_test {

void wait_until_ready(os::WaitHandle interrupt, std::chrono::milliseconds longest) {
  (void)WaitForSingleObject(interrupt, static_cast<DWORD>(longest.count()));
}

// SetConsoleCtrlHandler(nullptr, FALSE) clears the flag that a new process
// group sets, by which the process drops Ctrl+C.
void take_user_interrupts() { (void)SetConsoleCtrlHandler(nullptr, FALSE); }

}  // namespace harness_test
