#include "internal/thread_name.hpp"

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

struct NameCase {
  const char* label;
  std::string test_name;
  std::string thread_name;
};

class ThreadNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ThreadNameTest, KeepsAtMostFifteenBytesOfWholeCharacters) {
  EXPECT_EQ(harness::internal::thread_name_for(GetParam().test_name), GetParam().thread_name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadNameTest,
    testing::Values(NameCase{"short", "short", "short"}, NameCase{"exactly_15", "abcdefghijklmno", "abcdefghijklmno"},
                    NameCase{"long", "first_install_emits_primer", "first_install_e"},
                    // "é" is two bytes at bytes 15 and 16: it is left out whole.
                    NameCase{"cut_inside_two_bytes", "abcdefghijklmn\xc3\xa9z", "abcdefghijklmn"},
                    // The euro sign spans bytes 14 to 16.
                    NameCase{"cut_inside_three_bytes", "abcdefghijklm\xe2\x82\xacz", "abcdefghijklm"},
                    NameCase{"whole_character_at_end", "abcdefghijklm\xc3\xa9z", "abcdefghijklm\xc3\xa9"}),
    unit_test::ByLabel());

}  // namespace
