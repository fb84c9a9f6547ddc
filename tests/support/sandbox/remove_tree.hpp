#pragma once
// Removing a directory tree that a hook process filled, as `rm -rf` does:
// whatever its depth, within a descriptor limit as low as a handful, through
// directories left without permissions, and never through a link.

#include <filesystem>

namespace fixture {

// Removes `root` and everything below it; a `root` that does not exist is
// already removed. An empty `root` takes no descriptor; otherwise it holds
// at most two descriptors at a time whatever the depth:
// it keeps only the directory it works in open, and climbs back through ".."
// (checked against the directory it came from, so a tree that is moved
// meanwhile stops the removal instead of sending it elsewhere). A link,
// `root` itself included, is unlinked and never followed. A directory the
// owner may not read, search or write is given those rights first.
// Interrupted calls are resumed.
//
// On Windows the walk goes by path (with the "\\?\" prefix, so depth is no
// limit either): a junction or a symbolic link is removed itself, never
// entered (RemoveDirectoryW for one to a directory, DeleteFileW for one to a
// file), and a read-only entry has that attribute cleared first.
//
// Throws std::system_error naming the call and the entry that could not be
// removed; what it had removed by then stays removed.
void remove_tree(const std::filesystem::path& root);

}  // namespace fixture
