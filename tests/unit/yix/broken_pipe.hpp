#pragma once
// The tests write to pipes of their own whose reader, yix or its record
// reader, may have gone: the failed write (EPIPE) is what they look for,
// not the end of the test program.

namespace yix_test {

// From the first call on, a write to a pipe without a reader fails instead
// of ending the process: on POSIX SIGPIPE is ignored; Windows has no such
// signal, and the write fails by itself.
void ignore_broken_pipe_signal();

}  // namespace yix_test
