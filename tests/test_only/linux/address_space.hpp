#pragma once
// For the tests that run a capture under an address-space limit (RLIMIT_AS)
// to see that running out of memory is an error, never an empty capture.
// Sanitizers reserve far more address space than any such limit allows, so
// those tests skip under them: QOR_NO_ADDRESS_SPACE_LIMIT says so.

#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QOR_NO_ADDRESS_SPACE_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QOR_NO_ADDRESS_SPACE_LIMIT 1
#endif
#endif

namespace unit_test {

// Virtual memory in use by this process now, in bytes.
[[nodiscard]] inline std::size_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

}  // namespace unit_test
