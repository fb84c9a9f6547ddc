/*
 * Makes one claim and tallies it in atomic counters that the claiming threads share, then checks
 * the tally and the sentinel; the check belongs after all claims have finished.
 */
#include "concurrent_claims.hpp"

#include <gtest/gtest.h>

#include <exception>

#include "file_util.hpp"
#include "yix/sentinel.hpp"

namespace yix_test {

void claim_counted(const std::filesystem::path& home, ClaimCount& count) noexcept {
  try {
    // A claim that loses without throwing is counted nowhere.
    if (yix::claim_sentinel(home, "9.9.9", CLAIM_WAIT) == yix::Claim::claimed) ++count.winners;
  } catch (const std::exception&) {
    ++count.failed;
  }
}

void expect_one_winner(const std::filesystem::path& home, const ClaimCount& count, std::string_view recorded_before) {
  EXPECT_EQ(count.failed.load(), 0) << "recorded before: " << recorded_before;
  EXPECT_EQ(count.winners.load(), 1) << "recorded before: " << recorded_before;
  EXPECT_EQ(read_bytes(home / yix::SENTINEL_FILE_NAME), R"({"version":"9.9.9"})");
}

}  // namespace yix_test
