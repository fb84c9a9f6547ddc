#include "os/atomic_file.hpp"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>

#include "os/system_call.hpp"
#include "os/temporary_name.hpp"
#include "os/windows/unique_handle.hpp"
#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

namespace os {
namespace {

// Any reader that holds the file open makes the replacing rename fail
// (without POSIX rename semantics even one that shares deletion, as yix's
// own readers do): the rename is tried again after growing pauses, about a
// second in all, then the refusal is reported.
constexpr int MAX_RENAME_TRIES = 8;
constexpr std::chrono::milliseconds FIRST_RENAME_PAUSE{8};

bool held_by_a_reader(DWORD error) noexcept { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

// A rename over a directory fails as a held file does (access denied), and
// waiting would not help it.
bool names_a_directory(const std::filesystem::path& path) noexcept {
  const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Removes the temporary file unless it has been renamed into place.
class [[nodiscard]] TemporaryFile {
 public:
  // Creates directory/<prefix>XXXXXX exclusively (CREATE_NEW never opens
  // anything that already exists, link or not).
  TemporaryFile(const std::filesystem::path& directory, std::string_view prefix) {
    for (int attempt = 0; attempt < MAX_TEMPORARY_NAME_TRIES; ++attempt) {
      path_ = directory / (std::string(prefix) + random_temporary_suffix());
      file_ = UniqueHandle(CreateFileW(path_.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file_.valid()) return;
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw last_win32_error("create temporary file " + utf8_path(path_));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryFile(TemporaryFile&&) = delete;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    file_.reset();
    if (!renamed_) DeleteFileW(path_.wstring().c_str());
  }

  void write(std::string_view content) {
    while (!content.empty()) {
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), INT_MAX));
      DWORD written = 0;
      if (WriteFile(file_.get(), content.data(), chunk, &written, nullptr) == 0) {
        throw last_win32_error("write " + utf8_path(path_));
      }
      content.remove_prefix(written);
    }
    // Closed before the rename: the rename then needs no share of ours.
    file_.reset();
  }

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  void mark_renamed() noexcept { renamed_ = true; }

 private:
  std::filesystem::path path_;
  UniqueHandle file_;
  bool renamed_ = false;
};

}  // namespace

std::string temporary_prefix_of(std::string_view name) { return "." + std::string(name) + "."; }

void replace_file_atomically(const std::filesystem::path& directory, std::string_view name, std::string_view content,
                             std::string_view temporary_prefix) {
  TemporaryFile temporary(directory, temporary_prefix);
  temporary.write(content);
  // MOVEFILE_WRITE_THROUGH returns once the rename is on disk; the data
  // itself is not flushed first, for the reason the POSIX twin gives.
  const std::filesystem::path target = directory / std::filesystem::path(to_wide(name));
  std::chrono::milliseconds pause = FIRST_RENAME_PAUSE;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(temporary.path().wstring().c_str(), target.wstring().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      temporary.mark_renamed();
      return;
    }
    const DWORD error = GetLastError();
    // Said as POSIX says it (EISDIR), so that the message reads the same on
    // every system.
    if (names_a_directory(target))
      throw os_error(EISDIR, "rename " + utf8_path(temporary.path()) + " to " + utf8_path(target));
    if (!held_by_a_reader(error) || attempt == MAX_RENAME_TRIES) {
      throw win32_error(error, "rename " + utf8_path(temporary.path()) + " to " + utf8_path(target) +
                                   (held_by_a_reader(error) ? " (another process kept it open throughout)" : ""));
    }
    std::this_thread::sleep_for(pause);
    pause *= 2;
  }
}

void remove_stale_temporaries(const DirectoryLock& lock, std::string_view temporary_prefix) noexcept {
  try {
    const std::filesystem::path& directory = lock.directory();
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = (directory / L"*").wstring();
    const HANDLE listing =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return;
    const std::unique_ptr<void, decltype(&FindClose)> closer(listing, &FindClose);
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      if (is_temporary_name(to_utf8(entry.cFileName), temporary_prefix)) {
        DeleteFileW((directory / entry.cFileName).wstring().c_str());
      }
    } while (FindNextFileW(listing, &entry) != 0);
  } catch (...) {
    // Out of memory for a name: the leftovers stay, which costs their bytes.
  }
}

}  // namespace os
