#include "support/process/windows/environment_block.hpp"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "os/windows/wide_text.hpp"

namespace fixture::process::windows {

namespace {

std::wstring_view name_of(std::wstring_view entry) {
  const std::size_t equals = entry.find(L'=', 1);
  return entry.substr(0, equals);
}

// CompareStringOrdinal ignoring case is the order the system sorts an
// environment in (it compares the names upper-cased, code unit by code unit).
bool name_before(const std::wstring& left, const std::wstring& right) {
  const std::wstring_view a = name_of(left);
  const std::wstring_view b = name_of(right);
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_LESS_THAN;
}

}  // namespace

std::wstring environment_block(const std::vector<std::string>& entries) {
  std::vector<std::wstring> wide;
  wide.reserve(entries.size());
  for (const std::string& entry : entries) {
    // An empty string would end the block early.
    if (!entry.empty()) wide.push_back(os::to_wide(entry));
  }
  std::stable_sort(wide.begin(), wide.end(), name_before);
  std::wstring block;
  for (const std::wstring& entry : wide) {
    block += entry;
    block += L'\0';
  }
  // An empty environment is two NULs; otherwise one more after the last.
  if (block.empty()) block += L'\0';
  block += L'\0';
  return block;
}

}  // namespace fixture::process::windows
