#pragma once
// Starting a child with posix_spawn: the file actions that set up its
// standard streams, and the call with the attributes every child gets. The
// caller adds what closes the rest of the descriptors, and names the flag
// that gives the child a session of its own.

#include <spawn.h>
#include <sys/types.h>

#include "support/process/child_start.hpp"

namespace fixture::process {

class [[nodiscard]] SpawnFileActions final {
 public:
  // Throws std::system_error naming posix_spawn_file_actions_init.
  SpawnFileActions();
  ~SpawnFileActions();
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  posix_spawn_file_actions_t* get() noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// Adds the actions that set up descriptors 0, 1 and 2 as `start` says.
// Throws std::system_error naming the call that refused one.
void add_stream_actions(SpawnFileActions& actions, const ChildStart& start);

// Starts the child with `actions`, default dispositions for every signal, an
// empty signal mask, and `session_flag` (POSIX_SPAWN_SETSID, which strict
// POSIX 2008 headers do not name) among the flags. Throws std::system_error
// naming posix_spawn (or posix_spawnp) and the program.
[[nodiscard]] pid_t start_with_posix_spawn(const ChildStart& start, SpawnFileActions& actions, short session_flag);

}  // namespace fixture::process
