#include "internal/thread_name.hpp"

#include "os/thread_name.hpp"
#include "text/utf8.hpp"

namespace harness::internal {
namespace {

constexpr std::size_t MAX_THREAD_NAME_BYTES = 15;

}  // namespace

std::string thread_name_for(std::string_view name) {
  if (name.size() <= MAX_THREAD_NAME_BYTES) return std::string(name);
  std::size_t cut = MAX_THREAD_NAME_BYTES;
  // The byte at `cut` is the first one left out; while it continues a
  // sequence, that sequence would be split.
  while (cut > 0 && text::is_continuation_byte(name[cut])) --cut;
  return std::string(name.substr(0, cut));
}

void name_current_thread(std::string_view name) noexcept {
  try {
    os::name_current_thread(thread_name_for(name));
  } catch (...) {  // std::bad_alloc: the thread goes unnamed
  }
}

}  // namespace harness::internal
