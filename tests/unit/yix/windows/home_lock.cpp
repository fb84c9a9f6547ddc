// The home's lock on Windows: the os layer's named mutex, derived from the
// home's path, which every yix run opens and waits for; the waiters counted
// by the handles open to that mutex.

#include "home_lock.hpp"

#include <windows.h>
#include <winternl.h>

#include <chrono>
#include <optional>

#include "os/directory_lock.hpp"
#include "os/windows/directory_hold.hpp"
#include "os/windows/wide_text.hpp"
#include "os/windows/win32_error.hpp"

namespace yix_test {

struct HeldLock::Hold {
  std::optional<os::DirectoryLock> lock;
};

HeldLock::HeldLock(const std::filesystem::path& directory) : directory_(directory), hold_(std::make_unique<Hold>()) {
  // No wait: another holder makes this throw os::LockTimeout at once.
  hold_->lock.emplace(directory, std::chrono::milliseconds(0));
}

HeldLock::~HeldLock() = default;

void HeldLock::release() noexcept { hold_->lock.reset(); }

// The handles open to the lock's mutex in every process, this one's own
// among them: the system keeps the count on the object. Nothing but the
// gate's own once it has let go.
int HeldLock::ways_in() const {
  if (!hold_->lock) return 0;
  PUBLIC_OBJECT_BASIC_INFORMATION info{};
  const NTSTATUS status =
      NtQueryObject(hold_->lock->hold().mutex.get(), ObjectBasicInformation, &info, sizeof info, nullptr);
  if (!NT_SUCCESS(status)) {
    throw os::win32_error(RtlNtStatusToDosError(status), "NtQueryObject on the lock of " + os::utf8_path(directory_));
  }
  return static_cast<int>(info.HandleCount);
}

}  // namespace yix_test
