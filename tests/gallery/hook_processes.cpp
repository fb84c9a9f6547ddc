/*
 * Tracks hook processes through two sources: marker files, which tell the pid and group each hook
 * had, and /proc, which tells what is alive in a group now. Neither is cached: every query reads
 * its directory afresh, so a wait is just the same query repeated until it is satisfied or its
 * time is up. Entries that cannot be read or parsed are skipped, since files and processes may
 * come and go during a scan.
 */
#include "hook_processes.hpp"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "os/read_file.hpp"
#include "paths.hpp"

namespace gallery {
namespace {

namespace fs = std::filesystem;

// How often a bounded wait looks again.
constexpr std::chrono::milliseconds POLL_INTERVAL{20};
// /proc/PID/stat is one short line; more is not a stat line.
constexpr std::size_t MAX_STAT_BYTES = 4096;
// A marker holds "PID GROUP\n".
constexpr std::size_t MAX_MARKER_BYTES = 64;

// The whole text must be a positive number: "12" gives 12, while "", "12a", "0" and "-5" give
// nothing. A group of 0 must not pass, because kill would take it as the caller's own group.
std::optional<pid_t> parse_pid(std::string_view text) {
  pid_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

struct ProcessState {
  char state;
  pid_t group;
};

// From "PID (COMM) STATE PPID PGRP ...": COMM may hold spaces and
// parentheses, so the fields are counted from its last ')'.
std::optional<ProcessState> read_state(const fs::path& stat_file) {
  const std::optional<std::string> stat = os::read_file(stat_file, MAX_STAT_BYTES);
  if (!stat) return std::nullopt;
  const std::size_t comm_end = stat->rfind(')');
  if (comm_end == std::string::npos) return std::nullopt;
  // For "7 (a) b) S 1 7" the stream starts at " S 1 7": state S, parent 1, group 7. The parent is
  // read only to get past it.
  std::istringstream fields(stat->substr(comm_end + 1));
  char state = 0;
  pid_t parent = 0;
  pid_t group = 0;
  if (!(fields >> state >> parent >> group)) return std::nullopt;
  return ProcessState{state, group};
}

template <class Predicate>
bool wait_until(std::chrono::milliseconds bound, Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The condition is tested before the deadline, so it runs at least once even with a bound of
  // zero, and once more after the last sleep.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  return true;
}

}  // namespace

HookMarkers::~HookMarkers() {
  // Members are destroyed after this body, so the marker directory can still be read here.
  for (const HookProcess& hook : recorded()) {
    if (hook.group == hook.pid && hook.group != ::getpgrp() && !live_processes_in_group(hook.group).empty()) {
      ::kill(-hook.group, SIGKILL);
    }
  }
}

std::vector<HookProcess> HookMarkers::recorded() const {
  std::vector<HookProcess> hooks;
  std::error_code error;
  for (fs::directory_iterator entry(directory(), error), end; !error && entry != end; entry.increment(error)) {
    // Hooks write ".PID" and rename it to "PID" once complete.
    if (entry->path().filename().string().starts_with(".")) continue;
    const std::optional<std::string> marker = os::read_file(entry->path(), MAX_MARKER_BYTES);
    if (!marker) continue;
    std::istringstream fields(*marker);
    std::string pid;
    std::string group;
    // A missing field leaves its string empty, which parse_pid refuses, so an incomplete marker is
    // skipped.
    fields >> pid >> group;
    const auto parsed_pid = parse_pid(pid);
    const auto parsed_group = parse_pid(group);
    if (parsed_pid && parsed_group) hooks.push_back({*parsed_pid, *parsed_group});
  }
  return hooks;
}

bool HookMarkers::wait_for_first(std::chrono::milliseconds bound) const {
  return wait_until(bound, [&] { return !recorded().empty(); });
}

std::vector<pid_t> live_processes_in_group(pid_t group) {
  std::vector<pid_t> members;
  std::error_code error;
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
    const std::optional<pid_t> pid = parse_pid(entry->path().filename().string());
    if (!pid) continue;
    const std::optional<ProcessState> state = read_state(entry->path() / "stat");
    if (state && state->group == group && state->state != 'Z' && state->state != 'X') members.push_back(*pid);
  }
  return members;
}

ProgramRequest marked_request(std::string_view hook, const fs::path& tmpdir, const HookMarkers& markers,
                              std::vector<std::string> arguments) {
  // Only the directory's path is handed on, so `markers` must outlive the run.
  return {.hook = hook_path(hook),
          .tmpdir = tmpdir,
          .arguments = std::move(arguments),
          .environment = {{HOOK_MARKERS_VARIABLE, markers.directory().string()}}};
}

std::string survivors(const HookMarkers& markers, std::chrono::milliseconds grace) {
  std::string alive;
  // The result is not needed: `alive` holds the last scan, empty on success and the remaining
  // processes on timeout.
  wait_until(grace, [&] {
    alive.clear();
    // A set, so that hooks sharing a group do not list its processes twice.
    std::set<pid_t> groups;
    for (const HookProcess& hook : markers.recorded()) groups.insert(hook.group);
    for (const pid_t group : groups) {
      for (const pid_t pid : live_processes_in_group(group)) {
        alive += std::to_string(pid) + " in group " + std::to_string(group) + "\n";
      }
    }
    return alive.empty();
  });
  return alive;
}

}  // namespace gallery
