#include "test_only/demo_run.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "os/bounded_read.hpp"
#include "os/file.hpp"
#include "os/pipe.hpp"
#include "os/system_call.hpp"
#include "support/process/command.hpp"
#include "support/process/environment_list.hpp"
#include "support/process/stream_choice.hpp"

namespace harness_test {
namespace {

using Clock = std::chrono::steady_clock;
using fixture::process::StreamChoice;

// How long one read of standard error waits for more: the most a line that
// has come is seen late, and the pause between two looks at a run that has
// not ended.
constexpr int READ_SLICE_MS = 10;
// The most one read takes; what is left comes with the next.
constexpr std::size_t READ_CAP = 1 << 20;

}  // namespace

DemoRun::DemoRun(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra_environment)
    : dir_(os::create_private_directory(std::filesystem::temp_directory_path(), "harness-demo-run-")) {
  try {
    const std::filesystem::path out_path = dir_ / "stdout";
    const os::UniqueFd out = os::open_for_writing(out_path, os::WriteMode::keep);
    if (!out.valid()) throw os::os_error(errno, "open " + out_path.string());
    os::Pipe err = os::make_pipe("the demo's standard error");

    fixture::process::Command command;
    command.program = program;
    for (const std::string& arg : args) command.arguments.push_back(replace_dir(arg));
    fixture::process::EnvironmentList environment = fixture::process::EnvironmentList::snapshot();
    for (const std::string& entry : extra_environment) {
      const std::string replaced = replace_dir(entry);
      const std::size_t equals = replaced.find('=');
      environment.set(replaced.substr(0, equals), equals == std::string::npos ? "" : replaced.substr(equals + 1));
    }
    command.environment = environment.entries();

    child_.emplace(fixture::process::spawn(command, {StreamChoice::null_device(), StreamChoice::descriptor(out.get()),
                                                     StreamChoice::descriptor(err.write_end.get())}));
    err_read_ = std::move(err.read_end);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    throw;
  }
}

DemoRun::~DemoRun() {
  child_.reset();  // kills the demo's group and reaps it before its directory goes
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool DemoRun::read_err(int timeout_ms) {
  if (err_ended_) return false;
  const os::BoundedRead got = os::read_bounded(err_read_.get(), READ_CAP, std::chrono::milliseconds(timeout_ms));
  err_ += got.bytes;
  if (got.end == os::BoundedRead::End::complete || got.end == os::BoundedRead::End::read_failed) err_ended_ = true;
  return !got.bytes.empty();
}

bool DemoRun::wait_for_line(const std::string& line) {
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (err_.find(line + "\n") == std::string::npos) {
    if (err_ended_ || Clock::now() >= give_up) return false;
    (void)read_err(READ_SLICE_MS);
  }
  return true;
}

void DemoRun::kill() const noexcept {
  if (child_) child_->kill_group();
}

std::optional<fixture::process::WaitStatus> DemoRun::wait(int seconds) {
  if (!child_) return std::nullopt;
  const auto give_up = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < give_up) {
    if (child_->exited()) {
      const fixture::process::WaitStatus status = child_->wait();  // returns at once: the child has ended
      child_.reset();
      while (read_err(READ_SLICE_MS)) {
      }
      return status;
    }
    // Drains standard error meanwhile, so that a full pipe never holds the
    // run up; the read waits a slice while the pipe is open, and once it has
    // ended the pause is taken here.
    if (!read_err(READ_SLICE_MS) && err_ended_) std::this_thread::sleep_for(std::chrono::milliseconds(READ_SLICE_MS));
  }
  return std::nullopt;
}

std::string DemoRun::file(const char* name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string DemoRun::replace_dir(std::string text) const {
  if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir_.string());
  return text;
}

}  // namespace harness_test
