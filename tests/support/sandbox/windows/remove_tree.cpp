// An iterative walk by path, one directory listed at a time. Each level of
// the walk keeps the names of the subdirectories it has yet to empty, so a
// directory is listed once, not once per subdirectory; it is listed again
// only when removing it finds it not empty (something was added meanwhile),
// a bounded number of times. Paths carry the "\\?\" prefix, so that depth
// is not bounded by MAX_PATH.
#include "support/sandbox/remove_tree.hpp"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

namespace fixture {
namespace {

constexpr int MAX_READS_OF_ONE_DIRECTORY = 8;

constexpr std::wstring_view LONG_PATH_PREFIX = L"\\\\?\\";

struct Level {
  std::wstring path;
  std::vector<std::wstring> subdirectories;  // still to empty and remove
  bool read = false;                         // listed since it was last found not empty
  int reads = 0;
};

struct FindCloser {
  void operator()(HANDLE find) const noexcept { FindClose(find); }
};

bool is_gone(DWORD error) noexcept { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A path as messages show it: UTF-8, without the prefix.
std::string shown(std::wstring_view path) {
  if (path.starts_with(LONG_PATH_PREFIX)) path.remove_prefix(LONG_PATH_PREFIX.size());
  return os::to_utf8(path);
}

// The absolute form with the prefix that lifts MAX_PATH; forward slashes
// made backslashes, which the prefixed form takes literally otherwise.
std::wstring long_path(const std::filesystem::path& root) {
  std::wstring path = std::filesystem::absolute(root).wstring();
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  if (path.starts_with(LONG_PATH_PREFIX)) return path;
  // A share (\\server\share) takes "\\?\UNC\".
  if (path.starts_with(L"\\\\")) return std::wstring(LONG_PATH_PREFIX) + L"UNC" + path.substr(1);
  return std::wstring(LONG_PATH_PREFIX) + path;
}

// Clears the read-only attribute of the entry itself (a link's own, not its
// target's), which keeps DeleteFileW and RemoveDirectoryW from removing it.
void clear_read_only(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
  const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!SetFileAttributesW(path.c_str(), cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared) && !is_gone(GetLastError())) {
    throw os::last_win32_error("SetFileAttributesW " + shown(path));
  }
}

// Removes an entry that is not a directory to walk: a file, or a link of
// either kind, which goes itself and never leads anywhere. A link to a
// directory (a junction or a directory symbolic link) is a directory entry
// and goes with RemoveDirectoryW; a link to a file with DeleteFileW.
void remove_leaf(const std::wstring& path, DWORD attributes) {
  clear_read_only(path, attributes);
  const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const BOOL removed = directory ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  if (removed || is_gone(GetLastError())) return;
  throw os::last_win32_error((directory ? "RemoveDirectoryW " : "DeleteFileW ") + shown(path));
}

// A directory to walk into: a directory that is no reparse point.
bool is_walked_directory(DWORD attributes) noexcept {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

class TreeRemover {
 public:
  explicit TreeRemover(std::wstring root) : root_(std::move(root)) {}

  void run() {
    const DWORD attributes = GetFileAttributesW(root_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (is_gone(GetLastError())) return;
      throw os::last_win32_error("GetFileAttributesW " + shown(root_));
    }
    if (!is_walked_directory(attributes)) {
      remove_leaf(root_, attributes);
      return;
    }
    clear_read_only(root_, attributes);
    levels_.push_back(Level{root_, {}, false, 0});
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (!level.read) read_entries(level);
      if (!level.subdirectories.empty()) {
        std::wstring next = level.path + L"\\" + level.subdirectories.back();
        level.subdirectories.pop_back();
        levels_.push_back(Level{std::move(next), {}, false, 0});  // invalidates `level`
      } else {
        remove_current();
      }
    }
  }

 private:
  // Removes every entry of the current directory that is not a directory to
  // walk, and notes those that are.
  void read_entries(Level& level) {
    if (++level.reads > MAX_READS_OF_ONE_DIRECTORY) {
      throw os::win32_error(ERROR_DIR_NOT_EMPTY, "RemoveDirectoryW " + shown(level.path) +
                                                     " (it kept filling up while it was being removed)");
    }
    level.subdirectories.clear();
    const std::wstring pattern = level.path + L"\\*";
    WIN32_FIND_DATAW entry{};
    const HANDLE found = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (found == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Gone meanwhile, or empty (a directory always lists "." and "..",
      // save the root of a drive).
      if (is_gone(error) || error == ERROR_NO_MORE_FILES) {
        level.read = true;
        return;
      }
      throw os::win32_error(error, "FindFirstFileExW " + shown(level.path));
    }
    const std::unique_ptr<void, FindCloser> closer(found);
    do {
      const std::wstring_view name(entry.cFileName);
      if (name == L"." || name == L"..") continue;
      if (is_walked_directory(entry.dwFileAttributes)) {
        level.subdirectories.emplace_back(name);
      } else {
        remove_leaf(level.path + L"\\" + std::wstring(name), entry.dwFileAttributes);
      }
    } while (FindNextFileW(found, &entry));
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES) {
      throw os::win32_error(error, "FindNextFileW " + shown(level.path));
    }
    level.read = true;
  }

  // Removes the current directory, now found empty, and climbs to its parent.
  void remove_current() {
    Level& level = levels_.back();
    const DWORD attributes = GetFileAttributesW(level.path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) clear_read_only(level.path, attributes);
    if (RemoveDirectoryW(level.path.c_str()) || is_gone(GetLastError())) {
      levels_.pop_back();
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_DIR_NOT_EMPTY) throw os::win32_error(error, "RemoveDirectoryW " + shown(level.path));
    level.read = false;
  }

  std::wstring root_;
  std::vector<Level> levels_;
};

}  // namespace

void remove_tree(const std::filesystem::path& root) {
  if (root.empty()) return;
  TreeRemover(long_path(root)).run();
}

}  // namespace fixture
