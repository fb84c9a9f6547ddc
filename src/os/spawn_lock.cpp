/*
 * Holds the process's one spawn lock, made on the first call.
 */
#include "os/spawn_lock.hpp"

namespace os {

std::shared_mutex& spawn_lock() noexcept {
  static std::shared_mutex lock;
  return lock;
}

}  // namespace os
