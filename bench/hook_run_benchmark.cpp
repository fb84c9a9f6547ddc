// What the fixture adds to one hook run: `yix hook-check` started bare
// (posix_spawn, input from a file, output to /dev/null, waitpid) against the
// same run through run_hook, the reporting form of run_hook_check (pipes fed
// and drained in one poll loop, a process group, the bounded wait, the
// bounded capture, the child environment), the transcript of one run, and the cost of one common test
// frame.
//
//   build/bin/hook_run_benchmark [--benchmark_repetitions=5 ...]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/unique_fd.hpp"
#include "support/hook/hook_run.hpp"
#include "support/hook/hook_transcript.hpp"
#include "support/sentinel_file.hpp"
#include "support/test_frame.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* RECORD = R"({"session_id":"sess-already-primed"})";

// A home whose sentinel already records the version, so every run is the
// same silent one.
class PrimedHome {
 public:
  PrimedHome() {
    fixture::write_sentinel_file(home_.path(), fixture::OVERRIDE_VERSION);
    std::ofstream(record_) << RECORD;
  }
  const fs::path& path() const { return home_.path(); }
  const fs::path& record() const { return record_; }

 private:
  fixture::TempDir home_;
  fs::path record_ = home_.path() / "record.json";
};

void bare_spawn(benchmark::State& state) {
  const PrimedHome home;
  const std::string yix = YIX_PATH;
  const std::string home_text = home.path().string();
  std::vector<std::string> environment = {"QOR_HOME=" + home_text, "HOME=" + home_text,
                                          "QOR_OVERRIDE_PKG_VERSION=9.9.9"};
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(yix.c_str()), const_cast<char*>("hook-check"), nullptr};

  for (auto _ : state) {
    const os::UniqueFd input(::open(home.record().c_str(), O_RDONLY | O_CLOEXEC));
    const os::UniqueFd sink(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, sink.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, sink.get(), 2);
    pid_t child = 0;
    if (posix_spawn(&child, yix.c_str(), &actions, nullptr, argv, envp.data()) != 0) state.SkipWithError("spawn");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
}
BENCHMARK(bare_spawn)->Unit(benchmark::kMillisecond)->UseRealTime();

void run_hook_through_fixture(benchmark::State& state) {
  const PrimedHome home;
  ::setenv("QOR_BIN_EXE_yix", YIX_PATH, 1);
  for (auto _ : state) benchmark::DoNotOptimize(fixture::run_hook(home.path(), RECORD, {}, {}));
}
BENCHMARK(run_hook_through_fixture)->Unit(benchmark::kMillisecond)->UseRealTime();

void hook_transcript(benchmark::State& state) {
  const PrimedHome home;
  ::setenv("QOR_BIN_EXE_yix", YIX_PATH, 1);
  const fixture::HookRun run = fixture::run_hook(home.path(), RECORD, {}, {});
  for (auto _ : state) benchmark::DoNotOptimize(fixture::format_transcript(run));
}
BENCHMARK(hook_transcript)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Its real time is mostly not the frame's: removing the home's directory
// frees the directory's block, and an ext4 file system mounted with
// `discard` then waits for the device to trim that block (up to 3 ms on a
// virtual disk, in the kernel, with the CPU idle). Every run that makes and
// removes a fresh home pays it, eight_hook_runs as much as the suite.
void test_frame(benchmark::State& state) {
  for (auto _ : state) {
    const fixture::TestFrame frame;
    benchmark::DoNotOptimize(frame.tmp.path());
  }
}
BENCHMARK(test_frame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
