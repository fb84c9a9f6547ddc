#pragma once
// The file a Command starts, as CreateProcessW is given it: always a path,
// so that Windows' own search (the program's directory and the working
// directory before PATH) never chooses another program than POSIX would.

#include <string>

#include "support/process/command.hpp"

namespace fixture::process::windows {

// `command.program` as given when it is a path or `search_path` is unset;
// otherwise the first match in the test process's PATH, ".exe" added to a
// name without an extension. Throws std::system_error naming CreateProcessW
// and the program, with ERROR_FILE_NOT_FOUND, when PATH holds no match.
[[nodiscard]] std::wstring program_file(const Command& command);

}  // namespace fixture::process::windows
