/*
 * Starts a child process with its input from /dev/null and its output going to two files, waits
 * for it under a deadline, and returns its wait status with the bytes of both files. The
 * constructor opens the files and spawns; finish() then waits, and reads the files only once the
 * child has been reaped. As the output goes to files rather than pipes, nobody has to drain it
 * while the child runs.
 */
#include "program_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string_view>

#include "os/read_file.hpp"
#include "os/system_call.hpp"
#include "support/process/environment_list.hpp"
#include "test_only/await_exit.hpp"

namespace gallery {
namespace {

namespace fs = std::filesystem;

// The biggest report the gallery reads: the flooding hooks print megabytes,
// which the report shows cut down; anything past this is a fault of its own.
constexpr std::size_t MAX_OUTPUT_BYTES = std::size_t{64} << 20;

// The mode 0600 counts only when flags hold O_CREAT. A failed open throws here, so callers get a
// usable descriptor.
os::UniqueFd open_checked(const fs::path& path, int flags) {
  os::UniqueFd fd(os::retry_on_eintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0600); }));
  os::check_errno(fd.get(), "open " + path.string());
  return fd;
}

fixture::process::Command program_command(const ProgramRequest& request) {
  auto environment = fixture::process::EnvironmentList::snapshot();
  environment.set("QOR_BIN_EXE_yix", request.hook.string());
  environment.set("TMPDIR", request.tmpdir.string());
  for (const auto& [name, value] : request.environment) environment.set(name, value);
  if (request.wrapper.empty()) {
    return {.program = QOR_PRIMER_FIRST_RUN, .arguments = request.arguments, .environment = environment.entries()};
  }
  // The early return above guarantees a first element to skip. A wrapper {"/bin/sh", "-c", S,
  // "sh"} with arguments {"--exact", "t"} runs /bin/sh with -c, S, sh, the program, --exact, t; in
  // S, "$@" is then the program and its arguments.
  std::vector<std::string> arguments(request.wrapper.begin() + 1, request.wrapper.end());
  arguments.emplace_back(QOR_PRIMER_FIRST_RUN);
  arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
  return {.program = request.wrapper.front(),
          .search_path = true,
          .arguments = std::move(arguments),
          .environment = environment.entries()};
}

fixture::process::SpawnedChild start(const ProgramRequest& request, const fs::path& output_dir) {
  const os::UniqueFd input = open_checked("/dev/null", O_RDONLY);
  // O_EXCL refuses a file that exists already, so each run needs an output directory of its own.
  const os::UniqueFd output = open_checked(output_dir / "stdout", O_WRONLY | O_CREAT | O_EXCL);
  const os::UniqueFd error = open_checked(output_dir / "stderr", O_WRONLY | O_CREAT | O_EXCL);
  // The child holds its own copies; ours close when this returns.
  using fixture::process::StreamChoice;
  return fixture::process::spawn(program_command(request),
                                 {StreamChoice::descriptor(input.get()), StreamChoice::descriptor(output.get()),
                                  StreamChoice::descriptor(error.get())});
}

std::string read_output(const fs::path& path) {
  std::optional<std::string> bytes = os::read_file(path, MAX_OUTPUT_BYTES);
  if (!bytes) {
    throw std::runtime_error("cannot read " + path.string() +
                             " (missing, unreadable or over 64 MiB): " + "look at what primer_first_run printed there");
  }
  return std::move(*bytes);
}

}  // namespace

// start() uses output_dir_, so that member must stay declared before child_; the directory is then
// also destroyed after the child.
RunningProgram::RunningProgram(const ProgramRequest& request) : child_(start(request, output_dir_.path())) {}

ProgramResult RunningProgram::finish(std::chrono::milliseconds bound) {
  if (!unit_test::await_exit(child_, std::chrono::steady_clock::now() + bound)) {
    const pid_t pid = child_.pid();
    // The kill must come before wait(), which would otherwise block on the very child that overran
    // its bound.
    child_.kill_group();
    (void)child_.wait();
    throw std::runtime_error("primer_first_run (pid " + std::to_string(pid) + ") did not end within " +
                             std::to_string(bound.count()) + " ms and was killed; look for a hook or a lock " +
                             "that kept it waiting");
  }
  const int wait_status = child_.wait();
  return {wait_status, read_output(output_dir_.path() / "stdout"), read_output(output_dir_.path() / "stderr")};
}

ProgramResult run_program(const ProgramRequest& request, std::chrono::milliseconds bound) {
  RunningProgram program(request);
  return program.finish(bound);
}

}  // namespace gallery
