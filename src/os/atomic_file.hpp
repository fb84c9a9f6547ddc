#pragma once
// Replacing a small file so that readers see the old content or the new one,
// never a mixture, and clearing what killed writers left behind.

#include <filesystem>
#include <string>
#include <string_view>

#include "os/directory_lock.hpp"

namespace os {

// A temporary is named by its writer's prefix and six random letters and
// digits. ".<name>." says whose temporary it is; its length grows with the
// name's, so that beside a name of 248 bytes or more the temporary's is
// longer than a directory entry takes (NAME_MAX, 255). A writer whose names
// may be that long chooses a fixed prefix instead.
[[nodiscard]] std::string temporary_prefix_of(std::string_view name);

// Writes `content` to a new temporary file "<temporary_prefix>XXXXXX" in
// `directory`, then renames it over `directory`/`name`. A process that dies
// at any point leaves either the old file or the complete new one (at worst
// a stray temporary beside them, which remove_stale_temporaries() clears).
// The data is not flushed to disk: see the .cpp for why. Whatever stood at
// `name` is replaced, not written through: a symbolic link there is swapped
// for the new file and its target is left alone. The new file gets the mode
// open(..., 0666) gives under the caller's umask. Throws std::system_error
// naming the step and the path; the temporary file is removed on failure.
// On Windows the rename is MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), which readers that opened the file without
// FILE_SHARE_DELETE refuse: it is tried again for about a second, then
// reported as the refusal it is.
void replace_file_atomically(const std::filesystem::path& directory, std::string_view name, std::string_view content,
                             std::string_view temporary_prefix);

// Removes, from the directory that `lock` holds, every entry that has the
// form of a temporary with `temporary_prefix` (the prefix and six letters
// or digits). Only safe while no writer is at work in the directory, that
// is, under the lock that every writer takes. Errors are ignored: a
// leftover that cannot be removed costs nothing but its bytes.
void remove_stale_temporaries(const DirectoryLock& lock, std::string_view temporary_prefix) noexcept;

}  // namespace os
