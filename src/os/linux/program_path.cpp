/*
 * Finds the running program through the kernel's /proc/self/exe link.
 */
#include "os/program_path.hpp"

namespace os {

std::filesystem::path running_program_path() { return program_path_from_link("/proc/self/exe"); }

}  // namespace os
