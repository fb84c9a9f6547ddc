#include "os/thread_name.hpp"

#include <pthread.h>

#include <array>

// POSIX names no threads. macOS has its own calls, which name the calling
// thread only; the BSDs' differ from one system to the next, and are left
// out.
namespace os {

#ifdef __APPLE__

namespace {

// macOS's bound, the terminating null included (MAXTHREADNAMESIZE).
constexpr std::size_t MACOS_THREAD_NAME_SIZE = 64;

}  // namespace

bool can_name_threads() noexcept { return true; }

void name_current_thread(std::string_view name) noexcept {
  std::array<char, MACOS_THREAD_NAME_SIZE> bounded{};
  name.copy(bounded.data(), bounded.size() - 1);
  (void)::pthread_setname_np(bounded.data());
}

std::optional<std::string> current_thread_name() {
  std::array<char, MACOS_THREAD_NAME_SIZE> name{};
  if (::pthread_getname_np(::pthread_self(), name.data(), name.size()) != 0) return std::nullopt;
  return std::string(name.data());
}

#else

bool can_name_threads() noexcept { return false; }

void name_current_thread(std::string_view /*name*/) noexcept {}

std::optional<std::string> current_thread_name() { return std::nullopt; }

#endif

}  // namespace os
