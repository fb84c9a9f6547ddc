#pragma once
// Every bound yix puts on outside input and on its waits, in one place. The
// agent host runs the hook before every tool use and waits for it, so no
// input may make it hold more memory than these caps or wait longer than
// these times, whatever stands behind its descriptors and its home.

#include <chrono>
#include <cstddef>

namespace yix {

// The host's records are a few hundred bytes; past this the record is
// refused unread to the end.
inline constexpr std::size_t MAX_RECORD_BYTES = std::size_t{1} << 20;

// The sentinel is written and read with this one bound, so that every
// version yix records it can also read back. A version whose record would be
// longer is refused, never written.
inline constexpr std::size_t MAX_SENTINEL_BYTES = 4096;

// The whole read of the record, from start to end of input. The host writes
// the record and closes the pipe at once; a standard input still open after
// this is not going to bring one.
inline constexpr std::chrono::milliseconds RECORD_READ_TIMEOUT{3000};

// The wait for the lock on the plugin home, taken only on a first run.
// Holders keep it for a millisecond or so; one that holds it longer is
// stopped (a debugger, SIGSTOP, a hung file system), and waiting for it
// would block the agent.
inline constexpr std::chrono::milliseconds LOCK_WAIT_TIMEOUT{1500};

// Each of the writes to standard output and to standard error.
inline constexpr std::chrono::milliseconds OUTPUT_WRITE_TIMEOUT{1000};

}  // namespace yix
