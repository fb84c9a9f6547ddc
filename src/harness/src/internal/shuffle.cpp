/*
 * Puts the selected tests in an order that depends only on the seed and the number of tests.
 */
#include "internal/shuffle.hpp"

#include <chrono>
#include <utility>

namespace harness::internal {
namespace {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // Uniform in [0, bound) without modulo bias, by rejection.
  std::uint64_t below(std::uint64_t bound) {
    // The bound must not be 0. For bound 3 the limit is 1: only the value 0 is redrawn, and the
    // 2^64 - 1 values left divide evenly by 3.
    const std::uint64_t limit = -bound % bound;  // 2^64 mod bound
    for (;;) {
      const std::uint64_t value = next();
      if (value >= limit) return value % bound;
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace

void shuffle_tests(std::vector<SelectedTest>& tests, std::uint64_t seed) {
  SplitMix64 random(seed);
  // Stops at 1, so an empty list draws nothing and below() never gets 0.
  for (std::size_t i = tests.size(); i > 1; --i) {
    std::swap(tests[i - 1], tests[random.below(i)]);
  }
}

std::uint64_t seed_from_clock() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace harness::internal
