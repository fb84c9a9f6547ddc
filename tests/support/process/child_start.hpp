#pragma once
// What starting one child takes, prepared by spawn() for the system's way of
// starting it (start_child.hpp): the program, its argument and environment
// vectors, and how each of its descriptors 0, 1 and 2 is set up.

#include <array>
#include <string>

namespace fixture::process {

// One of the child's descriptors 0, 1 and 2.
struct StreamSetup {
  enum class Kind { copy, null_device, closed };

  Kind kind = Kind::closed;
  // For copy: the parent's descriptor the child gets a copy of, numbered 3
  // or above so that setting up one stream never overwrites the source of
  // another.
  int source = -1;
};

struct ChildStart {
  // Started as given, or looked up in the PATH of the calling process when
  // `search_path` is set and it has no "/" (as posix_spawnp() does).
  const std::string& program;
  bool search_path = false;
  // Null-terminated, as the exec family takes them; they outlive the start.
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  std::array<StreamSetup, 3> streams{};
};

}  // namespace fixture::process
