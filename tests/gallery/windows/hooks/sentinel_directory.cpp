// Makes a directory where the sentinel belongs in its home, unless something
// is there already, then runs the real yix: yix must say that it cannot
// record the primer, and show none.

#include <windows.h>

#include <optional>
#include <string>

#include "hook_support.hpp"

// The wide entry point (-municode), for arguments beyond the ANSI code page.
int wmain();
int wmain() {
  const std::optional<std::wstring> home = gallery_hook::environment(L"QOR_HOME");
  gallery_hook::require(home.has_value() && !home->empty(), "QOR_HOME is not set");
  const std::wstring sentinel = *home + L"\\last-seen-version.json";
  if (GetFileAttributesW(sentinel.c_str()) == INVALID_FILE_ATTRIBUTES) {
    gallery_hook::require(CreateDirectoryW(sentinel.c_str(), nullptr) != 0, "cannot make the sentinel a directory");
  }
  return static_cast<int>(gallery_hook::run_real_yix(GetStdHandle(STD_INPUT_HANDLE)));
}
