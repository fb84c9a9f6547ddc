// Raises a console control event in another process's console, for that
// process's group: what a user's Ctrl+C (or Ctrl+Break) typed there does.
// A process of its own, started by DemoRun::send, so that the test that
// asks keeps its own console: a process attaches to another's console only
// by leaving its own, and what it then writes to its console is lost.
//
//   console_interrupt PID EVENT
//
// EVENT is CTRL_C_EVENT (0) or CTRL_BREAK_EVENT (1); PID leads the group.
// Exits 0 once the event is raised; 1, saying why on standard error, when it
// cannot be; 64 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr int USAGE_ERROR = 64;

bool parse(const wchar_t* text, DWORD& value) {
  wchar_t* end = nullptr;
  const unsigned long parsed = std::wcstoul(text, &end, 10);
  if (end == text || *end != L'\0') return false;
  value = parsed;
  return true;
}

int fail(const char* step, DWORD pid) {
  std::fprintf(stderr, "console_interrupt: %s for process %lu failed: Windows error %lu\n", step, pid, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  DWORD pid = 0;
  DWORD event = 0;
  if (argc != 3 || !parse(argv[1], pid) || !parse(argv[2], event) ||
      (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)) {
    std::fprintf(stderr, "usage: console_interrupt PID EVENT (0: Ctrl+C, 1: Ctrl+Break)\n");
    return USAGE_ERROR;
  }
  FreeConsole();
  if (!AttachConsole(pid)) return fail("AttachConsole", pid);
  // The event is raised for the other group alone; this process ignores
  // Ctrl+C all the same, in case a console raises it for every process.
  SetConsoleCtrlHandler(nullptr, TRUE);
  if (!GenerateConsoleCtrlEvent(event, pid)) return fail("GenerateConsoleCtrlEvent", pid);
  return 0;
}
