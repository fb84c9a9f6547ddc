#pragma once
// The process's own environment, as the command line and the test engine's
// protocol read it: through the os layer, which on Windows reads the
// process's block (a variable set to "" is set there, and values are UTF-8),
// where the C runtime's copy that getenv reads holds such a variable as
// unset and its value in the ANSI code page.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "internal/command_line.hpp"

namespace harness::internal {

class ProcessVariables {
 public:
  // The value of `name`, or null when it is not set. Each name is read
  // once; the text stays valid while this object lives.
  [[nodiscard]] const char* value(const char* name);

  // value() as the parts that take a lookup call it; valid while this
  // object lives.
  [[nodiscard]] EnvironmentLookup lookup();

 private:
  std::map<std::string, std::optional<std::string>, std::less<>> read_;
};

}  // namespace harness::internal
