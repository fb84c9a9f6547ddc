// Removing a tree on Windows: through read-only entries, past MAX_PATH, with
// names beyond ASCII, and never through a link: a junction or a symbolic
// link inside the tree is removed itself, and what it points to stays.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "support/sandbox/remove_tree.hpp"
#include "test_only/by_label.hpp"
#include "test_only/scratch_dir.hpp"

namespace fixture {
namespace remove_tree_windows_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

namespace fs = std::filesystem;

void make_file(const fs::path& path) { std::ofstream(path) << "bytes"; }

// The mount point form of REPARSE_DATA_BUFFER (<ntifs.h>, which user mode
// does not include).
struct MountPointReparseBuffer {
  DWORD tag;
  WORD data_length;
  WORD reserved;
  WORD substitute_offset;
  WORD substitute_length;
  WORD print_offset;
  WORD print_length;
  wchar_t paths[1024];
};

// Makes `junction`, an empty directory, a junction to `target`; false, with
// the system's error code in `error`, where the system makes none.
bool make_junction(const fs::path& junction, const fs::path& target, DWORD& error) {
  fs::create_directory(junction);
  const HANDLE directory = CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (directory == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
  const std::wstring print = fs::absolute(target).wstring();
  MountPointReparseBuffer buffer{};
  buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
  buffer.substitute_offset = 0;
  buffer.substitute_length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  buffer.print_offset = static_cast<WORD>(buffer.substitute_length + sizeof(wchar_t));
  buffer.print_length = static_cast<WORD>(print.size() * sizeof(wchar_t));
  substitute.copy(buffer.paths, substitute.size());
  print.copy(buffer.paths + substitute.size() + 1, print.size());
  const WORD paths_bytes = static_cast<WORD>(buffer.print_offset + buffer.print_length + sizeof(wchar_t));
  buffer.data_length = static_cast<WORD>(4 * sizeof(WORD) + paths_bytes);
  DWORD returned = 0;
  const BOOL made = DeviceIoControl(directory, FSCTL_SET_REPARSE_POINT, &buffer, 8 + buffer.data_length, nullptr, 0,
                                    &returned, nullptr);
  error = made ? ERROR_SUCCESS : GetLastError();
  CloseHandle(directory);
  return made;
}

void make_read_only(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY));
}

TEST(RemoveTreeOnWindows, RemovesReadOnlyFilesAndDirectories) {
  const unit_test::ScratchDir scratch;
  const fs::path root = scratch.path() / "tree";
  fs::create_directories(root / "locked" / "inner");
  make_file(root / "locked" / "inner" / "file");
  make_file(root / "top-file");
  make_read_only(root / "locked" / "inner" / "file");
  make_read_only(root / "top-file");
  make_read_only(root / "locked");
  remove_tree(root);
  EXPECT_FALSE(fs::exists(root));
}

// Each level's name is long, with spaces and letters beyond ASCII: the
// whole path is far past MAX_PATH (260).
TEST(RemoveTreeOnWindows, RemovesADeepTreeOfNonAsciiNamesPastMaxPath) {
  const unit_test::ScratchDir scratch;
  const fs::path root = scratch.path() / fs::path(L"tr\u00E9e \u00FCn\u00EF");
  const std::wstring level(60, L'\u00E4');
  fs::create_directory(root);
  std::wstring deepest = L"\\\\?\\" + fs::absolute(root).wstring();
  for (int depth = 0; depth < 8; ++depth) {
    deepest += L"\\" + level + L" " + std::to_wstring(depth);
    ASSERT_TRUE(CreateDirectoryW(deepest.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_GT(deepest.size(), 400U);
  const HANDLE file = CreateFileW((deepest + L"\\f\u00EFle").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  remove_tree(root);
  EXPECT_FALSE(fs::exists(root));
}

// What a link inside the tree points to stays, and the link goes.
enum class Link { junction, directory_symlink, file_symlink };

struct LinkCase {
  const char* label;
  Link link;
};

class RemoveTreeLinksOnWindows : public testing::TestWithParam<LinkCase> {};

TEST_P(RemoveTreeLinksOnWindows, RemovesTheLinkAndNeverWhatItPointsTo) {
  const unit_test::ScratchDir scratch;
  const fs::path outside = scratch.path() / "outside";
  fs::create_directory(outside);
  make_file(outside / "keep");
  const fs::path root = scratch.path() / "tree";
  fs::create_directory(root);
  std::error_code error;
  switch (GetParam().link) {
    case Link::junction: {
      DWORD code = ERROR_SUCCESS;
      if (!make_junction(root / "link", outside, code)) {
        GTEST_SKIP() << "this system makes no junction here: error " << code;
      }
      break;
    }
    case Link::directory_symlink: fs::create_directory_symlink(outside, root / "link", error); break;
    case Link::file_symlink: fs::create_symlink(outside / "keep", root / "link", error); break;
  }
  if (error) GTEST_SKIP() << "this system makes no symbolic link here: " << error.message();
  const DWORD attributes = GetFileAttributesW((root / "link").c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "the link does not show as a reparse point on this system";
  }
  // Read-only, as the removal would make it removable were it to follow
  // the link.
  make_read_only(outside / "keep");
  remove_tree(root);
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(outside / "keep"));
  SetFileAttributesW((outside / "keep").c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveTreeLinksOnWindows,
                         testing::Values(LinkCase{"junction", Link::junction},
                                         LinkCase{"directory_symlink", Link::directory_symlink},
                                         LinkCase{"file_symlink", Link::file_symlink}),
                         unit_test::ByLabel());

TEST(RemoveTreeOnWindows, WhatIsAlreadyGoneIsRemovedAndAFileIsRemovedAlone) {
  const unit_test::ScratchDir scratch;
  EXPECT_NO_THROW(remove_tree(scratch.path() / "never-there"));
  make_file(scratch.path() / "lone-file");
  make_read_only(scratch.path() / "lone-file");
  remove_tree(scratch.path() / "lone-file");
  EXPECT_FALSE(fs::exists(scratch.path() / "lone-file"));
}

}  // namespace
}  // namespace remove_tree_windows_test
}  // namespace fixture
