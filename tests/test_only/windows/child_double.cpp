// The Windows twin of test_only/child_double.cpp: a stand-in for a binary
// under test, started by the process-runner tests in its place. What it does
// is read from the variable CHILD_DOUBLE_ACTIONS, a list of actions separated
// by spaces and carried out in order:
//
//   argv            writes each argument as its C runtime split it (UTF-8),
//                   each followed by a NUL byte
//   env             writes each environment entry (UTF-8), each followed by a
//                   NUL byte, in the order the process holds them
//   echo            copies standard input to standard output until its end
//   flood=N         writes N MiB to standard output, then N MiB to standard error
//   exit=N          exits with code N (decimal, or hexadecimal after "0x":
//                   exit=0xC0000005 ends as an access violation would)
//   hang            sleeps until it is ended
//   grandchild      starts a copy of itself that keeps its standard streams
//                   and hangs, and writes that process's id and a newline
//   grandchild_detached
//                   the same, but the copy gets no standard streams and no
//                   console (DETACHED_PROCESS: under wine, a copy that shares
//                   the console keeps the streams of the process that started
//                   it whatever it is given)
//   late_grandchild=N
//                   starts a copy that keeps the standard streams the child has
//                   then, waits N milliseconds, writes "late" and a newline to
//                   each of standard output and standard error that is open
//                   and exits
//   set_event=NAME  signals the event object of that name (made by whoever
//                   started it)
//   sleep=N         sleeps N milliseconds
//   late            writes "late" and a newline to each of standard output and
//                   standard error that is open
//   close_streams   closes standard input, output and error
//   close=N         closes standard stream N (0, 1 or 2)
//   out=TEXT        writes TEXT to standard output
//   err=TEXT        writes TEXT to standard error
//   bytes=N         writes N bytes to standard output
//   endless         writes to standard output until a write fails or it is
//                   ended
//
// Without an exit action it exits 0.

#include <windows.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "os/windows/unique_handle.hpp"
#include "os/windows/wide_text.hpp"

namespace {

constexpr UINT USAGE_ERROR = 64;

constexpr DWORD STREAMS[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

HANDLE stream(int number) { return GetStdHandle(STREAMS[number]); }

bool is_open(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool write_all(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

void write_or_fail(int number, std::string_view bytes) {
  if (!write_all(stream(number), bytes)) ExitProcess(USAGE_ERROR + 1);
}

unsigned long number_in(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x")) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned long number = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number, base);
  if (error != std::errc() || stop != end || text.empty()) ExitProcess(USAGE_ERROR);
  return number;
}

void write_arguments(int argc, wchar_t** argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string argument = os::to_utf8(argv[i]);
    write_or_fail(1, std::string_view(argument.c_str(), argument.size() + 1));
  }
}

void write_environment() {
  wchar_t* const block = GetEnvironmentStringsW();
  if (block == nullptr) ExitProcess(USAGE_ERROR + 2);
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wstring_view(entry).size() + 1) {
    const std::string text = os::to_utf8(entry);
    write_or_fail(1, std::string_view(text.c_str(), text.size() + 1));
  }
  FreeEnvironmentStringsW(block);
}

void echo() {
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(stream(0), buffer, sizeof buffer, &got, nullptr) || got == 0) return;
    write_or_fail(1, std::string_view(buffer, got));
  }
}

void flood(unsigned long mebibytes) {
  const std::string chunk(1 << 20, 'x');
  for (const int number : {1, 2}) {
    for (unsigned long i = 0; i < mebibytes; ++i) write_or_fail(number, chunk);
  }
}

[[noreturn]] void hang() {
  for (;;) Sleep(INFINITE);
}

void write_late() {
  for (const int number : {1, 2}) {
    if (is_open(stream(number))) write_all(stream(number), "late\n");
  }
}

// Starts this program again with `actions`, its standard streams those of
// this process (what is closed stays closed), or none and no console.
DWORD start_copy(const std::wstring& actions, bool keeps_streams) {
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
  if (length == 0 || length == sizeof self / sizeof self[0]) ExitProcess(USAGE_ERROR + 3);
  if (!SetEnvironmentVariableW(L"CHILD_DOUBLE_ACTIONS", actions.c_str())) ExitProcess(USAGE_ERROR + 3);
  STARTUPINFOW info{};
  info.cb = sizeof info;
  info.dwFlags = STARTF_USESTDHANDLES;
  if (keeps_streams) {
    info.hStdInput = stream(0);
    info.hStdOutput = stream(1);
    info.hStdError = stream(2);
  }
  std::wstring line = L"\"" + std::wstring(self) + L"\"";
  PROCESS_INFORMATION started{};
  const DWORD flags = keeps_streams ? 0 : DETACHED_PROCESS;
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, keeps_streams, flags, nullptr, nullptr, &info, &started)) {
    ExitProcess(USAGE_ERROR + 3);
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return started.dwProcessId;
}

void set_event(std::string_view name) {
  const os::UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, os::to_wide(name).c_str()));
  if (!event.valid() || !SetEvent(event.get())) ExitProcess(USAGE_ERROR + 4);
}

void close_stream(int number) {
  const HANDLE handle = stream(number);
  if (is_open(handle)) CloseHandle(handle);
  SetStdHandle(STREAMS[number], nullptr);
}

[[noreturn]] void endless() {
  const std::string chunk(1 << 16, 'e');
  for (;;) {
    if (!write_all(stream(1), chunk)) ExitProcess(USAGE_ERROR + 1);
  }
}

}  // namespace

// The wide entry point (linked with -municode): the arguments as the C
// runtime split the command line, in UTF-16.
int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  const DWORD needed = GetEnvironmentVariableW(L"CHILD_DOUBLE_ACTIONS", nullptr, 0);
  std::wstring wide(needed, L'\0');
  wide.resize(needed == 0 ? 0 : GetEnvironmentVariableW(L"CHILD_DOUBLE_ACTIONS", wide.data(), needed));
  const std::string actions = os::to_utf8(wide);
  std::string_view rest = actions;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string action(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);

    const std::size_t equals = action.find('=');
    const std::string verb = action.substr(0, equals);
    const std::string_view operand =
        equals == std::string::npos ? std::string_view() : std::string_view(action).substr(equals + 1);
    if (verb == "argv")
      write_arguments(argc, argv);
    else if (verb == "env")
      write_environment();
    else if (verb == "echo")
      echo();
    else if (verb == "flood")
      flood(number_in(operand));
    else if (verb == "exit")
      ExitProcess(static_cast<UINT>(number_in(operand)));
    else if (verb == "hang")
      hang();
    else if (verb == "grandchild" || verb == "grandchild_detached")
      write_or_fail(1, std::to_string(start_copy(L"hang", verb == "grandchild")) + "\n");
    else if (verb == "late_grandchild")
      (void)start_copy(L"sleep=" + std::to_wstring(number_in(operand)) + L" late", true);
    else if (verb == "set_event")
      set_event(operand);
    else if (verb == "sleep")
      Sleep(number_in(operand));
    else if (verb == "late")
      write_late();
    else if (verb == "close_streams")
      for (const int number : {0, 1, 2}) close_stream(number);
    else if (verb == "close") {
      const unsigned long number = number_in(operand);
      if (number > 2) return USAGE_ERROR;
      close_stream(static_cast<int>(number));
    } else if (verb == "out")
      write_or_fail(1, operand);
    else if (verb == "err")
      write_or_fail(2, operand);
    else if (verb == "bytes")
      write_or_fail(1, std::string(number_in(operand), 'b'));
    else if (verb == "endless")
      endless();
    else if (!verb.empty()) {
      write_all(stream(2), "child_double: unknown action " + action + "\n");
      return USAGE_ERROR;
    }
  }
  return 0;
}
