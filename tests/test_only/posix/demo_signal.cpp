// The POSIX side of DemoRun: a signal sent to the demo itself.
#include <signal.h>

#include "test_only/demo_run.hpp"

namespace harness_test {

void DemoRun::send(int signal) const {
  if (child_) ::kill(child_->pid(), signal);
}

}  // namespace harness_test
