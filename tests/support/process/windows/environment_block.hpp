#pragma once
// A child's whole environment as CreateProcessW takes it with
// CREATE_UNICODE_ENVIRONMENT: UTF-16 "NAME=value" strings, each ended by a
// NUL, the block by one more, sorted by name as Windows keeps it (without
// regard to case, in the order of the names' upper-case code units).

#include <string>
#include <vector>

namespace fixture::process::windows {

// The block of `entries` ("NAME=value", UTF-8). A name may start with "="
// (the drive's working directories, "=C:=C:\dir"); its own "=" is the first
// after that.
[[nodiscard]] std::wstring environment_block(const std::vector<std::string>& entries);

}  // namespace fixture::process::windows
