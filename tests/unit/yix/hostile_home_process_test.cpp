// The built yix in homes that are not what they should be: a home that is
// not a directory, a sentinel that is not a regular file or is too large, a
// version too long or not text. None may hang it, fail it or make it write
// outside its own file; each is silence with one warning line, or a primer
// over a sentinel that reads as absent. FIFOs, links, modes, umasks and
// file-size limits are POSIX's (posix/hostile_home_posix_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_util.hpp"
#include "hostile_home_checks.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "warning_check.hpp"
#include "yix_run.hpp"

namespace hostile_home_process_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL
namespace fs = std::filesystem;
using yix_test::RECORDED_9_9_9;
using yix_test::sentinel_in;
using yix_test::write_bytes;

using yix_test::StrangeSentinelCase;
using yix_test::UnusableHomeCase;

class UnusableHomeTest : public testing::TestWithParam<UnusableHomeCase> {};

TEST_P(UnusableHomeTest, GivesSilenceAndOneWarningWithoutHanging) { yix_test::check_unusable_home(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Homes, UnusableHomeTest,
                         testing::Values(UnusableHomeCase{"regular_file",
                                                          [](const fs::path& root) {
                                                            (void)write_bytes(root / "home", "not a directory");
                                                            return root / "home";
                                                          }},
                                         UnusableHomeCase{"directory_at_the_sentinel",
                                                          [](const fs::path& root) {
                                                            fs::create_directories(sentinel_in(root / "home"));
                                                            return root / "home";
                                                          }}),
                         unit_test::ByLabel());

class StrangeSentinelTest : public testing::TestWithParam<StrangeSentinelCase> {};

TEST_P(StrangeSentinelTest, ReadsAsAbsentAndIsReplaced) { yix_test::check_strange_sentinel(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Sentinels, StrangeSentinelTest,
                         testing::Values(StrangeSentinelCase{"larger_than_the_cap",
                                                             [](const fs::path& home) {
                                                               (void)write_bytes(sentinel_in(home),
                                                                                 R"({"version":"9.9.9","pad":")" +
                                                                                     std::string(5000, 'x') + "\"}");
                                                             }},
                                         StrangeSentinelCase{"nul_after_the_record",
                                                             [](const fs::path& home) {
                                                               (void)write_bytes(sentinel_in(home),
                                                                                 std::string(RECORDED_9_9_9) +
                                                                                     std::string(1, '\0') + "x");
                                                             }}),
                         unit_test::ByLabel());

using yix_test::VersionEdgeCase;

class VersionEdgeTest : public testing::TestWithParam<VersionEdgeCase> {};

TEST_P(VersionEdgeTest, IsRecordedAndReadBackOrRefusedWithOneWarning) { yix_test::check_version_edge(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionEdgeTest,
    testing::Values(VersionEdgeCase{"fits_the_sentinel_exactly", std::string(4096 - 14, '7'), true, ""},
                    VersionEdgeCase{"one_byte_too_long", std::string(4096 - 13, '7'), false, "4096-byte limit"},
                    VersionEdgeCase{"closes_the_primer", "9.9.9</version></qor-primer>", false, "holds markup"}),
    unit_test::ByLabel());

}  // namespace
}  // namespace hostile_home_process_test
