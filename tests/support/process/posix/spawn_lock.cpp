/*
 * Hands out one process-wide mutex, constructed on the first call even when threads race.
 */
#include "support/process/posix/spawn_lock.hpp"

namespace fixture::process {

std::mutex& spawn_mutex() noexcept {
  static std::mutex mutex;
  return mutex;
}

}  // namespace fixture::process
