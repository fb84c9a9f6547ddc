// A capture keeps the first bytes up to its bound, across any split into
// chunks, and counts every byte past it.

#include "support/process/bounded_capture.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

using fixture::process::BoundedCapture;

// One row: `chunks` are added in order to a capture bounded by `limit`. `kept` is the head of
// their concatenation, and `dropped` is the total length less the length of `kept`.
struct CaptureCase {
  const char* label;
  std::size_t limit;
  std::vector<std::string> chunks;
  std::string kept;
  std::uint64_t dropped;
};

class BoundedCaptureTest : public testing::TestWithParam<CaptureCase> {};

TEST_P(BoundedCaptureTest, KeepsTheHeadAndCountsTheRest) {
  BoundedCapture capture(GetParam().limit);
  for (const std::string& chunk : GetParam().chunks) capture.add(chunk);
  EXPECT_EQ(capture.dropped(), GetParam().dropped);
  EXPECT_EQ(capture.take_bytes(), GetParam().kept);
}

// In chunk_across_the_bound, "abc" leaves room for one byte of "def", so "abcd" is kept and 2
// bytes are counted as dropped. The empty chunk changes neither result, and a bound of zero counts
// all 5 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, BoundedCaptureTest,
                         testing::Values(CaptureCase{"under_the_bound", 10, {"abc", "de"}, "abcde", 0},
                                         CaptureCase{"exactly_the_bound", 5, {"abc", "de"}, "abcde", 0},
                                         CaptureCase{"chunk_across_the_bound", 4, {"abc", "def"}, "abcd", 2},
                                         CaptureCase{"chunks_after_the_bound", 3, {"abc", "de", "f", ""}, "abc", 3},
                                         CaptureCase{"zero_bound", 0, {"abc", "de"}, "", 5}),
                         unit_test::ByLabel());

TEST(BoundedCaptureTest, StorageStaysWithinTheBound) {
  constexpr std::size_t limit = 100000;
  BoundedCapture capture(limit);
  const std::string chunk(4096, 'c');
  // 409,600 bytes go in. 24 whole chunks make 98,304, so the 25th is cut after 1,696 bytes and the
  // rest are dropped.
  for (int i = 0; i < 100; ++i) capture.add(chunk);
  EXPECT_EQ(capture.bytes().size(), limit);
  // Size alone would not show over-allocation: doubling from 4096 would reserve 131,072 bytes,
  // past the limit.
  EXPECT_LE(capture.bytes().capacity(), limit);
}

}  // namespace
