/*
 * Fills a caller's buffer from the system's preferred random generator; on a throw, earlier chunks
 * may already be written.
 */
#include "os/random_bytes.hpp"

#include <windows.h>
// After windows.h, which defines its types.
#include <bcrypt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "os/system_call.hpp"

namespace os {

void fill_random(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    // The count parameter is a 32-bit ULONG, so a longer span is filled in several calls.
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), ULONG_MAX));
    const NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // NTSTATUS is signed and its failures are negative.
    if (status < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
      throw os_error(EIO, std::string("BCryptGenRandom failed with NTSTATUS ") + code);
    }
    bytes = bytes.subspan(chunk);
  }
}

}  // namespace os
