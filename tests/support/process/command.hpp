#pragma once
// What to start: a program, its arguments and its whole environment.

#include <string>
#include <vector>

namespace fixture::process {

struct Command {
  // The program file. Started as given (relative to the working directory
  // when it has no "/"), or looked up in PATH when `search_path` is set.
  std::string program;
  bool search_path = false;
  // The arguments after the program's own name, which is `program`.
  std::vector<std::string> arguments;
  // "NAME=value" entries: all the child's environment, nothing inherited.
  std::vector<std::string> environment;
};

}  // namespace fixture::process
