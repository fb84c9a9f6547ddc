/*
 * Reads one symbolic link through the overload that reports an error code, so that the exception
 * carries this project's message with the link's path.
 */
#include "os/program_path.hpp"

#include <system_error>

#include "os/system_call.hpp"

namespace os {

std::filesystem::path program_path_from_link(const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink(link, error);
  if (error) throw os_error(error.value(), "cannot read " + link.string());
  return program;
}

}  // namespace os
