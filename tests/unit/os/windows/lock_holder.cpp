// Takes the lock of the directory it is given, says so on standard output
// ("held\n"), and keeps it until it is killed: the holder that dies, for
// os_test.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "os/directory_lock.hpp"
#include "os/path_text.hpp"
#include "os/process_start.hpp"

int main(int argc, char** argv) {
  // Binary standard streams: "held\n" arrives as it is written.
  (void)os::fill_closed_standard_streams();
  const std::vector<std::string> arguments = os::utf8_arguments(argc, argv);
  if (arguments.size() != 2) {
    std::fputs("usage: lock_holder DIRECTORY\n", stderr);
    return 2;
  }
  const os::DirectoryLock lock(os::path_from_utf8(arguments[1]), std::chrono::milliseconds(5000));
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  Sleep(INFINITE);
}
