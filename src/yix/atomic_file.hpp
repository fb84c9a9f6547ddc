#pragma once
// Replacing a small file so that readers see the old content or the new one,
// never a mixture.

#include <filesystem>
#include <string_view>

namespace yix {

// Writes `content` to a new temporary file in `directory`, then renames it
// over `directory`/`name`. A process that dies at any point leaves either the
// old file or the complete new one (at worst a stray ".name.XXXXXX" beside
// them). The data is not flushed to disk: see the .cpp for why. Whatever stood at `name` is replaced, not written
// through: a symbolic link there is swapped for the new file and its target is left alone. Throws std::system_error
// naming the step and the path; the temporary file is removed on failure. The new file has mode 0644.
void replace_file_atomically(const std::filesystem::path& directory, std::string_view name, std::string_view content);

}  // namespace yix
