/*
 * Supplies the std::error_category for Win32 codes, fetching each description from the system when
 * asked.
 */
#include "os/windows/win32_error.hpp"

#include <string_view>

#include "os/windows/local_memory.hpp"
#include "os/windows/wide_text.hpp"

namespace os {
namespace {

class Win32Category final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "win32"; }

  [[nodiscard]] std::string message(int code) const override {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer through this argument,
    // hence the cast; IGNORE_INSERTS leaves %1 and the like unexpanded, since no arguments are
    // passed.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Back to unsigned, so 0x80004005 prints as 2147500037, not as a negative number.
    if (length == 0) return "unknown error " + std::to_string(static_cast<DWORD>(code));
    const LocalMemory<wchar_t> owned(text);
    std::wstring_view description(text, length);
    while (!description.empty() &&
           (description.back() == L'\n' || description.back() == L'\r' || description.back() == L' ')) {
      description.remove_suffix(1);
    }
    return to_utf8(description);
  }
};

}  // namespace

const std::error_category& win32_category() noexcept {
  // Categories compare by address, so all callers must share this one instance.
  static const Win32Category category;
  return category;
}

}  // namespace os
