// Starting a child on Windows: suspended, in a job of its own that kills all
// it holds when its last handle closes and lets nothing break away, then
// resumed; so everything the child ever starts is in the job from its first
// instruction, and ending the job ends the whole tree.

#include "support/process/spawned_child.hpp"

#include <windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/windows/unique_handle.hpp"
#include "os/windows/win32_error.hpp"
#include "support/process/windows/command_line.hpp"
#include "support/process/windows/environment_block.hpp"
#include "support/process/windows/inherited_streams.hpp"
#include "support/process/windows/program_file.hpp"

namespace fixture::process {

namespace {

// The exit code of every process ended with its job, as taskkill /F gives.
constexpr UINT KILLED_EXIT_CODE = 1;

os::UniqueHandle make_job(const std::string& program) {
  os::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) throw os::last_win32_error("CreateJobObjectW for " + program);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // No JOB_OBJECT_LIMIT_BREAKAWAY_OK: a process of the job cannot start one
  // outside it.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    throw os::last_win32_error("SetInformationJobObject kill on close for " + program);
  }
  return job;
}

// A PROC_THREAD_ATTRIBUTE_HANDLE_LIST naming the handles the child inherits,
// and nothing else: no other inheritable handle of this process reaches it,
// whoever made it.
class HandleList {
 public:
  HandleList(std::vector<HANDLE> handles, const std::string& program) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    if (!InitializeProcThreadAttributeList(list(), 1, 0, &size)) {
      throw os::last_win32_error("InitializeProcThreadAttributeList for " + program);
    }
    initialized_ = true;
    if (!UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      throw os::last_win32_error("UpdateProcThreadAttribute handle list for " + program);
    }
  }
  ~HandleList() {
    if (initialized_) DeleteProcThreadAttributeList(list());
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;

  [[nodiscard]] LPPROC_THREAD_ATTRIBUTE_LIST list() noexcept {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  std::vector<HANDLE> handles_;
  std::vector<std::byte> storage_;
  bool initialized_ = false;
};

// Ends a child that was created but never resumed, or could not be put in
// its job, and waits for it.
void end_unstarted(HANDLE process) noexcept {
  TerminateProcess(process, KILLED_EXIT_CODE);
  WaitForSingleObject(process, INFINITE);
}

}  // namespace

SpawnedChild::~SpawnedChild() {
  if (hold_.process == nullptr) return;
  kill_group();
  WaitForSingleObject(hold_.process, INFINITE);
  CloseHandle(hold_.process);
  CloseHandle(hold_.job);
}

SpawnedChild::SpawnedChild(SpawnedChild&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), hold_(std::exchange(other.hold_, ChildHold{})) {}

os::WaitHandle SpawnedChild::exit_handle() const noexcept { return hold_.process; }

void SpawnedChild::kill_group() const noexcept {
  if (hold_.job != nullptr) TerminateJobObject(hold_.job, KILLED_EXIT_CODE);
}

bool SpawnedChild::exited() const {
  const DWORD state = WaitForSingleObject(hold_.process, 0);
  if (state == WAIT_FAILED) throw os::last_win32_error("WaitForSingleObject process " + std::to_string(pid_));
  return state == WAIT_OBJECT_0;
}

WaitStatus SpawnedChild::wait() {
  const os::UniqueHandle process(std::exchange(hold_.process, nullptr));
  // Closing the job ends whatever is left in it (kill on close).
  const os::UniqueHandle job(std::exchange(hold_.job, nullptr));
  const std::string shown = "process " + std::to_string(std::exchange(pid_, 0));
  if (WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED) {
    throw os::last_win32_error("WaitForSingleObject " + shown);
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) throw os::last_win32_error("GetExitCodeProcess " + shown);
  return code;
}

std::string_view spawn_call(bool) noexcept { return "CreateProcessW"; }

SpawnedChild spawn(const Command& command, StandardStreams streams) {
  const std::wstring program = windows::program_file(command);
  std::wstring line = windows::command_line(command.program, command.arguments);
  std::wstring environment = windows::environment_block(command.environment);
  const std::array<os::UniqueHandle, 3> handles = windows::inherited_streams(streams);

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = handles[0].get();
  info.StartupInfo.hStdOutput = handles[1].get();
  info.StartupInfo.hStdError = handles[2].get();
  std::vector<HANDLE> inherited;
  for (const os::UniqueHandle& handle : handles) {
    if (handle.valid()) inherited.push_back(handle.get());
  }
  // A list cannot be empty: a child with every stream closed inherits
  // nothing at all.
  std::optional<HandleList> list;
  DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW;
  if (!inherited.empty()) {
    list.emplace(std::move(inherited), command.program);
    info.lpAttributeList = list->list();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  os::UniqueHandle job = make_job(command.program);

  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, list.has_value(), flags, environment.data(),
                      nullptr, &info.StartupInfo, &started)) {
    throw os::last_win32_error("CreateProcessW " + command.program);
  }
  os::UniqueHandle process(started.hProcess);
  const os::UniqueHandle thread(started.hThread);
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    const DWORD error = GetLastError();
    end_unstarted(process.get());
    throw os::win32_error(error, "AssignProcessToJobObject " + command.program);
  }
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD error = GetLastError();
    TerminateJobObject(job.get(), KILLED_EXIT_CODE);
    end_unstarted(process.get());
    throw os::win32_error(error, "ResumeThread " + command.program);
  }
  return SpawnedChild(started.dwProcessId, ChildHold{process.release(), job.release()});
}

}  // namespace fixture::process
