#pragma once
// Readable type names for exceptions that escape a test body.

#include <string>
#include <typeinfo>

namespace harness::internal {

// "std::runtime_error" for typeid(std::runtime_error); the mangled name when
// the ABI cannot demangle it.
[[nodiscard]] std::string demangled_name(const std::type_info& type);

}  // namespace harness::internal
