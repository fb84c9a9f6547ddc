#include "broken_pipe.hpp"

namespace yix_test {

// A write to a pipe whose reader has gone fails with ERROR_NO_DATA, which
// the C runtime says as EPIPE: there is no signal to ignore.
void ignore_broken_pipe_signal() {}

}  // namespace yix_test
