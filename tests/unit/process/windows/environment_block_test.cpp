// A child's environment block: UTF-16 entries, sorted by name as Windows
// keeps them, ended by an empty string.

#include "support/process/windows/environment_block.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/windows/wide_text.hpp"

namespace environment_block_test {
namespace {

using fixture::process::windows::environment_block;

// The entries of `block`, in order, as UTF-8; fails the test when the block
// is not ended by an empty string.
std::vector<std::string> entries_of(const std::wstring& block) {
  std::vector<std::string> entries;
  std::size_t at = 0;
  while (at < block.size() && block[at] != L'\0') {
    const std::size_t end = block.find(L'\0', at);
    if (end == std::wstring::npos) {
      ADD_FAILURE() << "an entry without its NUL";
      return entries;
    }
    entries.push_back(os::to_utf8(std::wstring_view(block).substr(at, end - at)));
    at = end + 1;
  }
  EXPECT_EQ(block.size(), at + 1) << "the block does not end after its terminating NUL";
  return entries;
}

TEST(EnvironmentBlock, SortsByNameWithoutRegardToCase) {
  const std::wstring block =
      environment_block({"b=2", "Path=C:\\bin", "A_B=3", "a=1", "=C:=C:\\dir", "QOR_HOME=C:\\h\xC3\xB6me"});
  // "_" (0x5F) sorts after the upper-case letters, as the names are
  // compared upper-cased; "=C:" first.
  EXPECT_EQ(entries_of(block), (std::vector<std::string>{"=C:=C:\\dir", "a=1", "A_B=3", "b=2", "Path=C:\\bin",
                                                         "QOR_HOME=C:\\h\xC3\xB6me"}));
}

TEST(EnvironmentBlock, SortsByTheNameAloneNotTheValue) {
  // Whole strings would put "A-B=1" first ('-' comes before '=').
  EXPECT_EQ(entries_of(environment_block({"A-B=1", "A=2"})), (std::vector<std::string>{"A=2", "A-B=1"}));
}

TEST(EnvironmentBlock, AnEmptyEnvironmentIsTwoNuls) { EXPECT_EQ(environment_block({}), std::wstring(2, L'\0')); }

}  // namespace
}  // namespace environment_block_test
