#pragma once
// A reproducible order for --shuffle: the same seed gives the same order on
// every machine, so a run can be replayed with --shuffle-seed.

#include <cstdint>
#include <vector>

#include "internal/selection.hpp"

namespace harness::internal {

// Reorders `tests` by a Fisher-Yates shuffle driven by SplitMix64 from `seed`.
// Written out rather than std::shuffle, whose order differs between standard
// libraries.
void shuffle_tests(std::vector<SelectedTest>& tests, std::uint64_t seed);

// A seed from the clock, for --shuffle without --shuffle-seed.
[[nodiscard]] std::uint64_t seed_from_clock();

}  // namespace harness::internal
