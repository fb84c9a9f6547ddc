#pragma once
// Memory that Win32 hands over to be freed with LocalFree: FormatMessageW's
// text, CommandLineToArgvW's array, a security descriptor, a thread's
// description.

#include <windows.h>

#include <memory>

namespace os {

struct LocalMemoryFree {
  void operator()(void* memory) const noexcept { LocalFree(memory); }
};

template <class T>
using LocalMemory = std::unique_ptr<T, LocalMemoryFree>;

}  // namespace os
