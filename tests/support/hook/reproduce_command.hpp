#pragma once
// The command a reader of a transcript pastes into a POSIX shell (bash,
// dash, zsh) to run a hook the way a test ran it, without the test program:
//
//   home=$(mktemp -d) && printf 'home: %s\n' "$home" >&2
//   && (printf '{"version":"9.9.9"}' > "$home"/last-seen-version.json && cd -- /work
//   && printf '{"session_id":"s"}' | env -i PATH="$PATH" QOR_HOME="$home" ... /b/bin/yix hook-check)
//
// (one line). It makes a fresh temporary home and names it on standard error,
// prepares it as the test's home was before the run (the sentinel with the
// same bytes, a link, FIFO or directory in its place recreated as such, the
// perch directory), and runs the same program with the same arguments (the
// launcher's included), in the same working directory, with only PATH and
// the variables the fixture set, and the same standard input. A value that
// was the test's home becomes the new home. The hook's standard output and
// exit status are the command's own. Nothing in it touches anything outside
// the new home: every operand that could start with "-" follows "--" or
// "./", and a program path holding "=" is run through nice, which env would
// otherwise take for one more variable.

#include <string>

#include "support/hook/hook_run.hpp"

namespace fixture {

// The command for `run`, printable ASCII only, whatever bytes the run's
// paths, values, sentinel and input hold.
[[nodiscard]] std::string reproduce_command(const HookRun& run);

}  // namespace fixture
