#include "test_only/demo_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include "os/system_call.hpp"
#include "support/process/command.hpp"
#include "support/process/environment_list.hpp"
#include "support/process/pipe.hpp"
#include "support/process/stream_choice.hpp"

namespace harness_test {
namespace {

using Clock = std::chrono::steady_clock;
using fixture::process::StreamChoice;

}  // namespace

DemoRun::DemoRun(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra_environment) {
  std::string pattern = (std::filesystem::temp_directory_path() / "harness-demo-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw os::os_error(errno, "mkdtemp " + pattern);
  dir_ = pattern;
  try {
    const os::UniqueFd out(::open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    os::check_errno(out.get(), "open " + (dir_ / "stdout").string());
    fixture::process::Pipe err = fixture::process::make_pipe();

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
  pollfd fd{err_read_.get(), POLLIN, 0};
  if (::poll(&fd, 1, timeout_ms) <= 0) return false;
  char buffer[512];
  const ssize_t count = ::read(err_read_.get(), buffer, sizeof buffer);
  if (count <= 0) {
    err_ended_ = true;
    return false;
  }
  err_.append(buffer, static_cast<std::size_t>(count));
  return true;
}

bool DemoRun::wait_for_line(const std::string& line) {
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (err_.find(line + "\n") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
    if (left <= 0 || !read_err(static_cast<int>(left))) return false;
  }
  return true;
}

void DemoRun::send(int signal) const {
  if (child_) ::kill(child_->pid(), signal);
}

int DemoRun::wait(int seconds) {
  if (!child_) return -1;
  const auto give_up = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < give_up) {
    if (child_->exited()) {
      const int status = child_->wait();  // returns at once: the child has ended
      child_.reset();
      while (read_err(0)) {
      }
      return status;
    }
    // Drains standard error meanwhile, so that a full pipe never holds the
    // run up; sleeps when there is nothing to read.
    if (!read_err(10)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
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
