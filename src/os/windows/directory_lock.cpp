#include "os/directory_lock.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "os/windows/directory_hold.hpp"
#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

namespace os {
namespace {

using Clock = std::chrono::steady_clock;

// The names this process holds: a second lock on the same directory from
// another thread waits here, as flock's second open file description does.
struct HeldNames {
  std::mutex mutex;
  std::condition_variable released;
  std::set<std::wstring> names;
};

HeldNames& held_names() {
  static HeldNames held;
  return held;
}

// The directory's full path, as every process names it: absolute, without
// a trailing separator, upper-cased (NTFS compares names without case).
std::wstring normalised(const std::filesystem::path& directory) {
  const std::wstring given = directory.wstring();
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) throw last_win32_error("GetFullPathNameW " + utf8_path(directory));
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  if (!full.empty()) CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  return full;
}

// "Local\qor-lock-" and the 64-bit FNV-1a hash of the normalised path: a
// kernel object's name is at most MAX_PATH characters and may not hold a
// backslash past its namespace, which a path does.
std::wstring mutex_name(const std::wstring& path) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const wchar_t unit : path) {
    hash ^= static_cast<std::uint16_t>(unit);
    hash *= 1099511628211ULL;
  }
  std::wstring name = L"Local\\qor-lock-";
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
  return name;
}

std::string timeout_message(const std::filesystem::path& directory, std::chrono::milliseconds timeout) {
  return "another process kept " + utf8_path(directory) + " locked through the whole wait of " +
         std::to_string(timeout.count()) + " ms";
}

}  // namespace

DirectoryLock::DirectoryLock(const std::filesystem::path& directory, std::chrono::milliseconds timeout)
    : directory_(directory), hold_(std::make_unique<Hold>()) {
  const auto deadline = Clock::now() + timeout;
  const DWORD attributes = GetFileAttributesW(directory.wstring().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw last_win32_error("open directory " + utf8_path(directory));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw win32_error(ERROR_DIRECTORY, "open directory " + utf8_path(directory));
  }
  hold_->name = mutex_name(normalised(directory));

  HeldNames& held = held_names();
  {
    std::unique_lock lock(held.mutex);
    if (!held.released.wait_until(lock, deadline, [&] { return !held.names.contains(hold_->name); })) {
      throw LockTimeout(timeout_message(directory, timeout));
    }
    held.names.insert(hold_->name);
  }
  // From here the name is this object's: the destructor gives it back.
  try {
    hold_->mutex = UniqueHandle(CreateMutexW(nullptr, FALSE, hold_->name.c_str()));
    if (!hold_->mutex.valid()) throw last_win32_error("CreateMutexW for the lock of " + utf8_path(directory));
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const DWORD wait_ms = left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
    // WAIT_ABANDONED: its holder died holding it; the system gave it to
    // this wait, and the directory holds nothing half done but temporaries,
    // which the lock's taker clears.
    switch (WaitForSingleObject(hold_->mutex.get(), wait_ms)) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED: hold_->owned = true; return;
      case WAIT_TIMEOUT: throw LockTimeout(timeout_message(directory, timeout));
      default: throw last_win32_error("lock directory " + utf8_path(directory));
    }
  } catch (...) {
    const std::lock_guard lock(held.mutex);
    held.names.erase(hold_->name);
    held.released.notify_all();
    throw;
  }
}

DirectoryLock::~DirectoryLock() {
  // Released by the thread that took it (a mutex belongs to its thread);
  // from another thread the release fails, and the system abandons the
  // mutex to the next waiter when the taking thread ends.
  if (hold_->owned) ReleaseMutex(hold_->mutex.get());
  hold_->mutex.reset();
  HeldNames& held = held_names();
  const std::lock_guard lock(held.mutex);
  held.names.erase(hold_->name);
  held.released.notify_all();
}

}  // namespace os
