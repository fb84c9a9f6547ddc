#pragma once
// What the tests of the operating-system layer need around them, built on
// that layer alone so that their test program links nothing else: a
// scratch directory, exact bytes in a file and back. A pipe with its flags
// is posix/pipe_with_flags.hpp's.

#include "test_only/file_bytes.hpp"
#include "test_only/scratch_dir.hpp"

namespace os_test {

using unit_test::read_bytes;
using unit_test::write_bytes;

// The scratch directory of every unit test program.
using unit_test::ScratchDir;

}  // namespace os_test
