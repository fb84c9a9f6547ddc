/*
 * Falls back to a plain write and leaves a pipe's size as it is.
 */
#include "test_only/pipe_tuning.hpp"

#include "os/system_call.hpp"

namespace unit_test {

bool write_handing_pages_over(int fd, std::string_view chunk) noexcept { return os::write_all(fd, chunk); }

bool ask_for_pipe_room(int, int) noexcept { return false; }

}  // namespace unit_test
