#include "os/signal_name.hpp"

#include <string.h>

namespace os {

std::string signal_name(int signal) {
  // Real-time signals have no abbreviation; their number says it all.
  if (const char* abbreviation = signal > 0 ? ::sigabbrev_np(signal) : nullptr) {
    return std::string("SIG") + abbreviation;
  }
  return "signal " + std::to_string(signal);
}

}  // namespace os
