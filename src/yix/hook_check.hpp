#pragma once
// `yix hook-check`: runs before every tool use and, on the first run of a
// plugin version, offers the agent the getting-started primer.

#include <string>

#include "yix/record_input.hpp"
#include "yix/settings.hpp"

namespace yix {

// What the hook writes: `out` to standard output, `err` to standard error.
// Silence is an empty `out`; `err` is empty or exactly one line without
// control bytes (diagnostic.hpp).
struct HookReply {
  std::string out;
  std::string err;
};

// Decides the reply to one record. Never throws: every failure becomes
// silence with one line on `err`, because a failing hook would get in the
// agent's way. The primer is emitted only after the sentinel records the
// running version; a primer that could not be recorded would come back
// before every tool use, so a home that cannot be written means silence. So
// does a home whose lock another process keeps past LOCK_WAIT_TIMEOUT; a
// later run tries again.
[[nodiscard]] HookReply hook_check(const RecordInput& input, const HookSettings& settings) noexcept;

// The warning for a primer that was recorded as shown but could not be
// written to standard output: `error_number` is the write's errno
// (ETIMEDOUT when standard output stayed full). Says how to see the primer
// again.
[[nodiscard]] std::string lost_primer_warning(int error_number, const HookSettings& settings);

}  // namespace yix
