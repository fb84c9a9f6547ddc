// os::fill_random: every byte of the buffer comes from the generator.

#include "os/random_bytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

namespace random_bytes_test {
namespace {

// Larger than one read of /dev/urandom need return, so that a fill that
// stops after a short read leaves zeros behind.
using Buffer = std::array<unsigned char, 65536>;

// A uniform byte is zero once in 256: 256 in this buffer on average, and
// never anywhere near a quarter of it.
TEST(RandomBytesTest, FillsEveryByteAndNeverTheSameTwice) {
  auto first = std::make_unique<Buffer>();
  auto second = std::make_unique<Buffer>();
  os::fill_random(*first);
  os::fill_random(*second);
  EXPECT_NE(*first, *second);
  for (const Buffer* buffer : {first.get(), second.get()}) {
    EXPECT_LT(std::count(buffer->begin(), buffer->end(), 0), static_cast<long>(buffer->size() / 4));
    const std::span tail = std::span(*buffer).last(64);
    EXPECT_FALSE(std::all_of(tail.begin(), tail.end(), [](unsigned char byte) { return byte == 0; }));
  }
}

TEST(RandomBytesTest, AnEmptyBufferNeedsNothing) { EXPECT_NO_THROW(os::fill_random(std::span<unsigned char>())); }

}  // namespace
}  // namespace random_bytes_test
