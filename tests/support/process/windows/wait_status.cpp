#include "support/process/wait_status.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace fixture::process {

namespace {

struct NamedStatus {
  unsigned long code;
  std::string_view name;
};

// The NTSTATUS codes a process ends with when an exception (or the console)
// ends it, as <ntstatus.h> names them.
constexpr std::array<NamedStatus, 20> EXCEPTION_STATUSES{{
    {0x80000002UL, "STATUS_DATATYPE_MISALIGNMENT"}, {0x80000003UL, "STATUS_BREAKPOINT"},
    {0x80000004UL, "STATUS_SINGLE_STEP"},           {0xC0000005UL, "STATUS_ACCESS_VIOLATION"},
    {0xC0000006UL, "STATUS_IN_PAGE_ERROR"},         {0xC0000008UL, "STATUS_INVALID_HANDLE"},
    {0xC000001DUL, "STATUS_ILLEGAL_INSTRUCTION"},   {0xC0000025UL, "STATUS_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026UL, "STATUS_INVALID_DISPOSITION"},   {0xC000008CUL, "STATUS_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008EUL, "STATUS_FLOAT_DIVIDE_BY_ZERO"},  {0xC0000090UL, "STATUS_FLOAT_INVALID_OPERATION"},
    {0xC0000091UL, "STATUS_FLOAT_OVERFLOW"},        {0xC0000094UL, "STATUS_INTEGER_DIVIDE_BY_ZERO"},
    {0xC0000095UL, "STATUS_INTEGER_OVERFLOW"},      {0xC0000096UL, "STATUS_PRIVILEGED_INSTRUCTION"},
    {0xC00000FDUL, "STATUS_STACK_OVERFLOW"},        {0xC0000135UL, "STATUS_DLL_NOT_FOUND"},
    {0xC000013AUL, "STATUS_CONTROL_C_EXIT"},        {0xC0000409UL, "STATUS_STACK_BUFFER_OVERRUN"},
}};

// An NTSTATUS of error severity (the top two bits set) is no exit code a
// program chose: the system ended the process with it. The named warnings
// (a breakpoint) count too.
bool is_exception(unsigned long status) noexcept {
  if ((status & 0xC0000000UL) == 0xC0000000UL) return true;
  for (const NamedStatus& named : EXCEPTION_STATUSES) {
    if (named.code == status) return true;
  }
  return false;
}

}  // namespace

bool wait_status_tells_core_dumps() noexcept { return false; }

std::optional<int> exit_code_of(WaitStatus wait_status) noexcept {
  if (is_exception(wait_status)) return std::nullopt;
  return static_cast<int>(wait_status);
}

std::optional<int> terminating_signal_of(WaitStatus) noexcept { return std::nullopt; }

std::optional<unsigned long> ending_exception_of(WaitStatus wait_status) noexcept {
  if (is_exception(wait_status)) return wait_status;
  return std::nullopt;
}

std::string describe_wait_status(WaitStatus wait_status) {
  if (!is_exception(wait_status)) return "exit status: " + std::to_string(wait_status);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", wait_status);
  std::string form = std::string("exception: ") + hex;
  for (const NamedStatus& named : EXCEPTION_STATUSES) {
    if (named.code == wait_status) form.append(" (").append(named.name).append(")");
  }
  return form;
}

}  // namespace fixture::process
