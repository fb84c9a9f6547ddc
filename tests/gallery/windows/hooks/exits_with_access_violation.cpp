// Answers as the real yix does, then ends with the status an access
// violation ends a process with.

#include <windows.h>

#include "hook_support.hpp"

// The wide entry point (-municode), for arguments beyond the ANSI code page.
int wmain();
int wmain() {
  (void)gallery_hook::run_real_yix(GetStdHandle(STD_INPUT_HANDLE));
  ExitProcess(0xC0000005);
}
