/*
 * Starts the program under test as a child process, waits for it with a time limit and hands back
 * its exit status and both output streams. The streams go to two files in the run's own directory
 * rather than through pipes, so nothing has to drain them while the wait blocks. The files are
 * read only after the process has ended.
 */
#include "program_run.hpp"

#include <windows.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>

#include "os/file.hpp"
#include "os/read_file.hpp"
#include "os/system_call.hpp"
#include "os/windows/win32_error.hpp"
#include "support/path_text.hpp"
#include "support/process/environment_list.hpp"

namespace gallery {
namespace {

namespace fs = std::filesystem;

// The biggest output the gallery reads; anything past it is a fault of its
// own.
constexpr std::size_t MAX_OUTPUT_BYTES = std::size_t{64} << 20;

os::UniqueFd create_output(const fs::path& path) {
  os::UniqueFd fd = os::open_for_writing(path, os::WriteMode::keep);
  os::check_errno(fd.get(), "open " + fixture::path_text(path));
  return fd;
}

fixture::process::Command program_command(const ProgramRequest& request) {
  auto environment = fixture::process::EnvironmentList::snapshot();
  // The caller's own variables are applied last, so they can replace TMP or TEMP and even bring
  // back the TEST_TMPDIR removed here.
  environment.set("QOR_BIN_EXE_yix", fixture::path_text(request.hook));
  // The homes go where the system's temporary directory is (GetTempPathW
  // reads TMP, then TEMP); a test engine's directory would come first.
  environment.set("TMP", fixture::path_text(request.temporary_directory));
  environment.set("TEMP", fixture::path_text(request.temporary_directory));
  environment.remove("TEST_TMPDIR");
  for (const auto& [name, value] : request.environment) environment.set(name, value);
  return {.program = QOR_PRIMER_FIRST_RUN, .arguments = request.arguments, .environment = environment.entries()};
}

fixture::process::SpawnedChild start(const ProgramRequest& request, const fs::path& output_dir) {
  // Both descriptors stay open across the spawn and close on return, leaving this process no
  // handle on the files.
  const os::UniqueFd output = create_output(output_dir / "stdout");
  const os::UniqueFd error = create_output(output_dir / "stderr");
  using fixture::process::StreamChoice;
  return fixture::process::spawn(
      program_command(request),
      {StreamChoice::null_device(), StreamChoice::descriptor(output.get()), StreamChoice::descriptor(error.get())});
}

std::string read_output(const fs::path& path) {
  std::optional<std::string> bytes = os::read_file(path, MAX_OUTPUT_BYTES);
  if (!bytes) {
    throw std::runtime_error("cannot read " + fixture::path_text(path) +
                             " (missing, unreadable or over 64 MiB): look at what primer_first_run printed there");
  }
  // The move is needed because *bytes is not a plain local name; without it up to 64 MiB would be
  // copied.
  return std::move(*bytes);
}

}  // namespace

// output_dir_ is declared before child_, so the directory exists when start() creates files in it,
// and child_ is destroyed first.
RunningProgram::RunningProgram(const ProgramRequest& request) : child_(start(request, output_dir_.path())) {}

ProgramResult RunningProgram::finish(std::chrono::milliseconds bound) {
  const DWORD waited = WaitForSingleObject(child_.exit_handle(), static_cast<DWORD>(bound.count()));
  if (waited == WAIT_FAILED) throw os::last_win32_error("WaitForSingleObject primer_first_run");
  // The job is ended before the throw, and the output files are not read on this path.
  if (waited != WAIT_OBJECT_0) {
    child_.kill_group();
    throw std::runtime_error("primer_first_run (process " + std::to_string(child_.pid()) + ") did not end within " +
                             std::to_string(bound.count()) + " ms and its job was ended; look for a hook or a " +
                             "lock that kept it waiting");
  }
  // Read without closing the job: what the program left running is still
  // there for the caller to find.
  DWORD status = 0;
  // Must follow the successful wait: for a process still running, this call reports STILL_ACTIVE
  // (259) as if it were the exit code.
  if (!GetExitCodeProcess(child_.exit_handle(), &status)) {
    throw os::last_win32_error("GetExitCodeProcess primer_first_run");
  }
  return {status, read_output(output_dir_.path() / "stdout"), read_output(output_dir_.path() / "stderr")};
}

ProgramResult run_program(const ProgramRequest& request, std::chrono::milliseconds bound) {
  // The local owner is gone on return, so a caller that wants to inspect surviving processes must
  // hold a RunningProgram itself.
  RunningProgram program(request);
  return program.finish(bound);
}

}  // namespace gallery
