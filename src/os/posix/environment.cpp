/*
 * Reads, changes and lists the process's environment through the C library. Names are copied into
 * strings to gain a terminating null, and values are copied out so that callers keep no pointer
 * into the environment. Nothing here takes a lock, so callers must keep changes apart from reads
 * on other threads.
 */
#include "os/environment.hpp"

#include <stdlib.h>

#include <cerrno>

#include "os/system_call.hpp"

// POSIX has the program declare the environment itself; no header does.
extern char** environ;

namespace os {

std::optional<std::string> environment_variable(std::string_view name) {
  const char* value = ::getenv(std::string(name).c_str());
  // Null means not set; a variable set to "" gives an empty string instead.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_environment_variable(std::string_view name, std::string_view value) {
  const std::string name_text(name);
  if (::setenv(name_text.c_str(), std::string(value).c_str(), 1) != 0) throw os_error(errno, "setenv " + name_text);
}

void unset_environment_variable(std::string_view name) {
  const std::string name_text(name);
  if (::unsetenv(name_text.c_str()) != 0) throw os_error(errno, "unsetenv " + name_text);
}

std::vector<std::string> environment_entries() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace os
