/*
 * Starts yix detached, with a pipe for each standard stream the caller grants and always one for
 * standard error, and gathers its output and exit code into a ChildResult. The order matters: the
 * child's pipe ends are closed here once it has started, the outputs are then drained on threads
 * of their own, and only after that is the record written and the input closed. The exit code is
 * read after the process has ended, and the drained bytes are taken last.
 */
#include "windows/detached_run.hpp"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "os/path_text.hpp"
#include "os/windows/unique_handle.hpp"
#include "os/windows/win32_error.hpp"
#include "support/process/windows/command_line.hpp"
#include "support/process/windows/environment_block.hpp"

namespace yix_test {
namespace {

// A pipe whose child's end alone is inheritable.
struct ChildPipe {
  os::UniqueHandle parent_end;
  os::UniqueHandle child_end;
};

ChildPipe make_child_pipe(bool child_reads, const char* stream) {
  // Both ends start out inheritable; the parent's is made private below. A child that inherited
  // the writing end of its own input would never see that input end.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (CreatePipe(&read_end, &write_end, &inheritable, 0) == 0) {
    throw os::last_win32_error(std::string("CreatePipe for yix's ") + stream);
  }
  ChildPipe pipe = child_reads ? ChildPipe{os::UniqueHandle(write_end), os::UniqueHandle(read_end)}
                               : ChildPipe{os::UniqueHandle(read_end), os::UniqueHandle(write_end)};
  if (SetHandleInformation(pipe.parent_end.get(), HANDLE_FLAG_INHERIT, 0) == 0) {
    throw os::last_win32_error(std::string("SetHandleInformation on the test's end of yix's ") + stream);
  }
  return pipe;
}

// Reads `from` to its end on a thread of its own, so that neither output
// can fill while the other is read.
class Drain {
 public:
  explicit Drain(os::UniqueHandle from)
      : thread_([this, from = std::move(from)] {
          char buffer[4096];
          DWORD got = 0;
          while (ReadFile(from.get(), buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) bytes_.append(buffer, got);
        }) {}

  // The join returns once the pipe has ended, and only then is bytes_ free of the other thread.
  // Call it once: a second join would throw.
  std::string take() {
    thread_.join();
    return std::move(bytes_);
  }

 private:
  // Declared before thread_, so it is constructed before the thread begins appending to it.
  std::string bytes_;
  std::thread thread_;
};

}  // namespace

ChildResult run_detached_hook_check(const std::filesystem::path& home, std::string_view record,
                                    DetachedStreams streams) {
  std::optional<ChildPipe> input;
  std::optional<ChildPipe> output;
  if (streams.input) input = make_child_pipe(true, "standard input");
  if (streams.output) output = make_child_pipe(false, "standard output");
  ChildPipe error = make_child_pipe(false, "standard error");

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // With STARTF_USESTDHANDLES set, a null handle leaves the child without that stream.
  startup.hStdInput = input ? input->child_end.get() : nullptr;
  startup.hStdOutput = output ? output->child_end.get() : nullptr;
  startup.hStdError = error.child_end.get();
  const std::string program = os::utf8_of(yix_binary());
  // Not const, because CreateProcessW may write into the command line it is given.
  std::wstring line = fixture::process::windows::command_line(program, {"hook-check"});
  std::wstring environment = fixture::process::windows::environment_block(hook_environment(home));
  PROCESS_INFORMATION started{};
  if (CreateProcessW(yix_binary().wstring().c_str(), line.data(), nullptr, nullptr, TRUE,
                     DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                     &started) == 0) {
    throw os::last_win32_error("CreateProcessW " + program);
  }
  const os::UniqueHandle process(started.hProcess);
  const os::UniqueHandle thread(started.hThread);
  // The child has its copies: the pipes end when it does.
  if (input) input->child_end.reset();
  if (output) output->child_end.reset();
  error.child_end.reset();

  std::optional<Drain> captured_output;
  if (output) captured_output.emplace(std::move(output->parent_end));
  Drain captured_error(std::move(error.parent_end));
  if (input) {
    DWORD written = 0;
    (void)WriteFile(input->parent_end.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    // Closing the only writing end left is what ends the child's input after the record.
    input->parent_end.reset();
  }

  ChildResult result;
  // The wait takes milliseconds, so a bound of 30 s becomes 30000.
  const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(OUTER_BOUND).count();
  if (WaitForSingleObject(process.get(), static_cast<DWORD>(bound)) != WAIT_OBJECT_0) {
    result.killed_at_bound = true;
    TerminateProcess(process.get(), 1);
    // TerminateProcess only starts the ending; without this wait the exit code could still read as
    // STILL_ACTIVE.
    WaitForSingleObject(process.get(), INFINITE);
  }
  DWORD code = 0;
  if (GetExitCodeProcess(process.get(), &code) == 0) throw os::last_win32_error("GetExitCodeProcess " + program);
  result.wait_status = code;
  if (captured_output) result.out = captured_output->take();
  result.err = captured_error.take();
  return result;
}

}  // namespace yix_test
