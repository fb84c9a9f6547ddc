// Before a run that would record the primer, leaves the record of an older
// version where the sentinel belongs and has a process of its own hold it
// open, as an editor or a virus scanner does: readable, but without
// FILE_SHARE_DELETE, so that nothing can be renamed over it. The holder keeps
// it until the real yix has exited, longer than yix tries its rename for.
// The runs yix must leave the sentinel alone on (the echo guard, a
// subagent's record) and homes that hold a sentinel already are left as
// they are.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "hook_support.hpp"
#include "os/windows/unique_handle.hpp"

namespace {

constexpr std::wstring_view HOLD_ARGUMENT = L"--hold";
constexpr std::string_view STALE_RECORD = R"({"version":"0.0.1"})";

std::string read_all(HANDLE input) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) bytes.append(buffer, got);
  return bytes;
}

void write_all(HANDLE output, std::string_view bytes) {
  DWORD written = 0;
  gallery_hook::require(WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
                            written == bytes.size(),
                        "cannot write");
}

// The holder: opens the sentinel as a reader that denies deletion, says so
// on its standard output, and keeps it until it is ended.
int hold(const wchar_t* path) {
  const os::UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  gallery_hook::require(file.valid(), "the holder cannot open the sentinel");
  write_all(GetStdHandle(STD_OUTPUT_HANDLE), "held");
  Sleep(INFINITE);
  return 0;
}

bool yix_would_record(const std::string& record) {
  return gallery_hook::environment(L"YIX_ECHO_COMMUNE") != L"1" && record.find(R"("agent_id")") == std::string::npos;
}

}  // namespace

// The wide entry point (-municode), for arguments beyond the ANSI code page.
int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc > 2 && argv[1] == HOLD_ARGUMENT) return hold(argv[2]);

  const std::string record = read_all(GetStdHandle(STD_INPUT_HANDLE));
  const std::optional<std::wstring> home = gallery_hook::environment(L"QOR_HOME");
  gallery_hook::require(home.has_value() && !home->empty(), "QOR_HOME is not set");
  const std::wstring sentinel = *home + L"\\last-seen-version.json";

  os::UniqueHandle holder;
  if (GetFileAttributesW(sentinel.c_str()) == INVALID_FILE_ATTRIBUTES && yix_would_record(record)) {
    {
      const os::UniqueHandle file(
          CreateFileW(sentinel.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      gallery_hook::require(file.valid(), "cannot write the stale sentinel");
      write_all(file.get(), STALE_RECORD);
    }
    HANDLE ready_read = nullptr;
    HANDLE ready_write = nullptr;
    gallery_hook::require(CreatePipe(&ready_read, &ready_write, nullptr, 0) != 0, "CreatePipe failed");
    const os::UniqueHandle ready(ready_read);
    PROCESS_INFORMATION started{};
    {
      const os::UniqueHandle holder_output(ready_write);
      started =
          gallery_hook::start(gallery_hook::own_path(), std::wstring(HOLD_ARGUMENT) + L" \"" + sentinel + L"\"",
                              GetStdHandle(STD_INPUT_HANDLE), holder_output.get(), GetStdHandle(STD_ERROR_HANDLE));
    }
    holder = os::UniqueHandle(started.hProcess);
    CloseHandle(started.hThread);
    // The holder's word that it holds the file; an end of file instead
    // means that it failed (and said why on standard error).
    char word[8];
    DWORD got = 0;
    gallery_hook::require(ReadFile(ready.get(), word, sizeof word, &got, nullptr) != 0 && got > 0,
                          "the holder did not hold the sentinel");
  }

  HANDLE input_read = nullptr;
  HANDLE input_write = nullptr;
  gallery_hook::require(CreatePipe(&input_read, &input_write, nullptr, 0) != 0, "CreatePipe failed");
  const os::UniqueHandle input(input_read);
  {
    // A record fits a pipe's buffer: written whole before yix starts.
    const os::UniqueHandle feed(input_write);
    write_all(feed.get(), record);
  }
  const DWORD code = gallery_hook::run_real_yix(input.get());
  if (holder.valid()) {
    TerminateProcess(holder.get(), 0);
    WaitForSingleObject(holder.get(), INFINITE);
  }
  return static_cast<int>(code);
}
