// The fixture's close-on-exec pipe, whose ends are numbered 3 or above, so
// that they never collide with the standard streams a child is given.

#include "test_pipe.hpp"

#include "support/process/pipe.hpp"

namespace yix_test {

Pipe make_pipe() { return fixture::process::make_pipe(); }

}  // namespace yix_test
