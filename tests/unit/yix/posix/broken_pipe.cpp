/*
 * Makes a broken pipe an EPIPE error, not death.
 */
#include "broken_pipe.hpp"

#include <signal.h>

namespace yix_test {

void ignore_broken_pipe_signal() {
  // Runs once, even with racing threads.
  static const bool IGNORED = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)IGNORED;
}

}  // namespace yix_test
