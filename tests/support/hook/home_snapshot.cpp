/*
 * Lists a home once and sorts each entry into the sentinel, the perch or the others, then reads
 * the sentinel's contents after the listing. Errors are kept in the result or leave a field empty,
 * so a caller may get a partial snapshot. Memory for the others stays bounded because only the
 * first few names are held while all are counted.
 */
#include "support/hook/home_snapshot.hpp"

#include <algorithm>
#include <system_error>

#include "os/read_file.hpp"
#include "support/path_text.hpp"
#include "support/sentinel_file.hpp"

namespace fixture {

namespace {

namespace fs = std::filesystem;

EntryKind kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular: return EntryKind::regular;
    case fs::file_type::directory: return EntryKind::directory;
    case fs::file_type::symlink: return EntryKind::symlink;
    case fs::file_type::fifo: return EntryKind::fifo;
    // This takes sockets and devices, and also an entry whose type could not be read.
    default: return EntryKind::other;
  }
}

HomeEntry entry_of(const fs::directory_entry& entry) {
  std::error_code error;
  HomeEntry kept{path_text(entry.path().filename()), kind_of(entry.symlink_status(error).type()), 0};
  if (kept.kind == EntryKind::regular) {
    const std::uintmax_t size = entry.file_size(error);
    // On failure file_size() returns the largest possible value, which must not be shown as a
    // size.
    kept.size = error ? 0 : size;
  }
  return kept;
}

// Keeps the first HOME_ENTRIES_KEPT entries by name, so that a home with a
// million entries costs no more memory than one with five.
void keep_first_by_name(std::vector<HomeEntry>& kept, HomeEntry entry) {
  // The binary search relies on `kept` being sorted, which inserting at `place` preserves.
  const auto place =
      std::upper_bound(kept.begin(), kept.end(), entry.name,
                       [](const std::string& name, const HomeEntry& other) { return name < other.name; });
  if (kept.size() == HOME_ENTRIES_KEPT && place == kept.end()) return;
  kept.insert(place, std::move(entry));
  // The vector holds one entry too many for a moment: with a, b, c, d, f kept, e goes in before f
  // and f is dropped.
  if (kept.size() > HOME_ENTRIES_KEPT) kept.pop_back();
}

}  // namespace

HomeSnapshot take_home_snapshot(const fs::path& home) {
  HomeSnapshot snapshot;
  std::error_code error;
  fs::directory_iterator entries(home, error);
  // A failed increment also ends the loop; what was listed before it stays in the snapshot.
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    HomeEntry entry = entry_of(*entries);
    if (entry.name == SENTINEL_FILE_NAME) {
      snapshot.sentinel = std::move(entry);
    } else if (entry.name == PERCH_DIRECTORY_NAME && entry.kind == EntryKind::directory) {
      snapshot.perch = true;
    } else {
      // A perch name that is not a directory is counted here too.
      ++snapshot.other_count;
      keep_first_by_name(snapshot.others, std::move(entry));
    }
  }
  // This must come before the sentinel is read, since read_symlink() below reuses `error`.
  if (error) snapshot.listing_error = error.message();
  if (snapshot.sentinel) {
    const fs::path sentinel = home / SENTINEL_FILE_NAME;
    // Non-blocking and bounded: a FIFO or a link to /dev/zero reads as nothing.
    snapshot.sentinel_bytes = os::read_file(sentinel, SENTINEL_READ_LIMIT);
    if (snapshot.sentinel->kind == EntryKind::symlink) {
      // A link that cannot be read leaves the target empty and is not reported.
      snapshot.sentinel_link_target = path_text(fs::read_symlink(sentinel, error));
    }
  }
  return snapshot;
}

}  // namespace fixture
