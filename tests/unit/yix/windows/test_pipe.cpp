// The os layer's pipe: neither end inheritable, so a child gets only the
// copy the process runner makes of the end it is handed.

#include "test_pipe.hpp"

namespace yix_test {

Pipe make_pipe() { return os::make_pipe("a yix test's stream"); }

}  // namespace yix_test
