#pragma once
// The processes a gallery hook leaves behind. Hooks that sleep or fork write
// down their pid and process group in a marker directory (lib.sh,
// note_process_group), so that a test can wait until a hook is running and
// check afterwards that nothing of its group is left.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program_run.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace gallery {

// The environment variable through which hooks find the marker directory.
inline constexpr const char* HOOK_MARKERS_VARIABLE = "GALLERY_HOOK_MARKERS";

struct HookProcess {
  pid_t pid;
  pid_t group;
};

// A marker directory of its own. On the way out it kills what is still
// alive of each recorded group that the hook leads, so that a failing test
// leaves no sleeping hook behind; a group the hook does not lead (ours, when
// hooks are not given a group of their own) is never signalled.
class [[nodiscard]] HookMarkers final {
 public:
  HookMarkers() = default;
  ~HookMarkers();
  HookMarkers(const HookMarkers&) = delete;
  HookMarkers& operator=(const HookMarkers&) = delete;

  [[nodiscard]] const std::filesystem::path& directory() const noexcept { return directory_.path(); }

  // The hook runs recorded so far.
  [[nodiscard]] std::vector<HookProcess> recorded() const;

  // Waits until a hook run is recorded, at most `bound`; false past it.
  [[nodiscard]] bool wait_for_first(std::chrono::milliseconds bound) const;

 private:
  fixture::TempDir directory_;
};

// The processes of `group` that are still running (zombies, which hold
// nothing open, do not count).
[[nodiscard]] std::vector<pid_t> live_processes_in_group(pid_t group);

// A run of the program against `hook` whose runs write their markers into
// `markers`.
[[nodiscard]] ProgramRequest marked_request(std::string_view hook, const std::filesystem::path& tmpdir,
                                            const HookMarkers& markers, std::vector<std::string> arguments);

// How long killed processes get to go away: they go at once, this only
// absorbs a loaded machine.
inline constexpr std::chrono::milliseconds SURVIVOR_GRACE{5000};

// The live processes of all recorded groups, after giving the killed ones
// up to `grace` to go away, as "PID in group GROUP" lines; empty when none.
[[nodiscard]] std::string survivors(const HookMarkers& markers, std::chrono::milliseconds grace);

}  // namespace gallery
