// The lock of a directory on Windows, a named mutex: taken by one thread
// at a time, and handed on when its holder dies holding it.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "os/directory_lock.hpp"
#include "os/windows/unique_handle.hpp"
#include "os_test_util.hpp"

namespace directory_lock_windows_test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// lock_holder started on `directory`, its standard output on a pipe;
// killed, if it still runs, when the test lets it go.
struct Holder {
  Holder() = default;
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  Holder(Holder&&) = default;
  Holder& operator=(Holder&&) = default;
  ~Holder() {
    if (process.valid()) TerminateProcess(process.get(), 9);
  }

  os::UniqueHandle process;
  os::UniqueHandle output;
};

Holder start_holder(const fs::path& directory) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (CreatePipe(&read_end, &write_end, &inherited, 0) == 0) throw std::runtime_error("CreatePipe");
  Holder holder;
  holder.output = os::UniqueHandle(read_end);
  const os::UniqueHandle child_output(write_end);
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring command = L"\"" + fs::path(LOCK_HOLDER_PATH).wstring() + L"\" \"" + directory.wstring() + L"\"";
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started) == 0) {
    throw std::runtime_error("CreateProcessW lock_holder");
  }
  CloseHandle(started.hThread);
  holder.process = os::UniqueHandle(started.hProcess);
  return holder;
}

// What the holder said before its output ended.
std::string said(const Holder& holder) {
  char text[16] = {};
  DWORD got = 0;
  if (ReadFile(holder.output.get(), text, 5, &got, nullptr) == 0) return "";
  return std::string(text, got);
}

// Another thread of the same process is kept out as another process is (a
// mutex alone would let its owning thread in again, but not another).
TEST(DirectoryLockTestOnWindows, AnotherThreadWaitsOutItsBoundWhileTheLockIsHeld) {
  const os_test::ScratchDir home;
  const os::DirectoryLock first(home.path(), milliseconds(20));
  bool timed_out = false;
  std::thread([&] {
    try {
      const os::DirectoryLock second(home.path(), milliseconds(20));
    } catch (const os::LockTimeout&) {
      timed_out = true;
    }
  }).join();
  EXPECT_TRUE(timed_out);
}

// The same directory by another spelling (case, a trailing separator) is
// the same lock.
TEST(DirectoryLockTestOnWindows, EverySpellingOfTheDirectoryIsOneLock) {
  const os_test::ScratchDir home;
  const os::DirectoryLock first(home.path(), milliseconds(20));
  std::wstring other = home.path().wstring();
  for (wchar_t& unit : other) unit = static_cast<wchar_t>(towupper(unit));
  EXPECT_THROW({ const os::DirectoryLock second(fs::path(other + L"\\"), milliseconds(20)); }, os::LockTimeout);
}

TEST(DirectoryLockTestOnWindows, ADirectoryThatIsMissingIsNamedInTheError) {
  const os_test::ScratchDir home;
  try {
    const os::DirectoryLock lock(home.path() / "missing", milliseconds(20));
    FAIL() << "a missing directory was locked";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
  }
}

// A holder killed while it holds the lock: the system abandons the mutex,
// and the next one takes it without waiting out its bound.
TEST(DirectoryLockTestOnWindows, TheLockOfAHolderThatDiesIsTakenByTheNext) {
  const os_test::ScratchDir home;
  const Holder holder = start_holder(home.path());
  ASSERT_EQ(said(holder), "held\n");
  EXPECT_THROW({ const os::DirectoryLock while_held(home.path(), milliseconds(20)); }, os::LockTimeout);

  ASSERT_NE(TerminateProcess(holder.process.get(), 9), 0);
  ASSERT_EQ(WaitForSingleObject(holder.process.get(), 30000), WAIT_OBJECT_0);

  EXPECT_NO_THROW({ const os::DirectoryLock after(home.path(), milliseconds(2000)); });
}

}  // namespace
}  // namespace directory_lock_windows_test
