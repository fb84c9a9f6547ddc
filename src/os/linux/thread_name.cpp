/*
 * Names the calling thread and reads its name back through the pthread calls, both within Linux's
 * bound of 16 bytes.
 */
#include "os/thread_name.hpp"

#include <pthread.h>

#include <array>

namespace os {
namespace {

// Linux's bound, the terminating null included (TASK_COMM_LEN).
constexpr std::size_t LINUX_THREAD_NAME_SIZE = 16;

}  // namespace

bool can_name_threads() noexcept { return true; }

void name_current_thread(std::string_view name) noexcept {
  std::array<char, LINUX_THREAD_NAME_SIZE> bounded{};
  // Copies at most 15 bytes; the zeroed array supplies the terminating null, so a longer name is
  // cut instead of refused.
  name.copy(bounded.data(), bounded.size() - 1);
  (void)::pthread_setname_np(::pthread_self(), bounded.data());
}

std::optional<std::string> current_thread_name() {
  std::array<char, LINUX_THREAD_NAME_SIZE> name{};
  if (::pthread_getname_np(::pthread_self(), name.data(), name.size()) != 0) return std::nullopt;
  return std::string(name.data());
}

}  // namespace os
