#pragma once
// Reading the hook record from standard input.

#include <cstddef>
#include <string>

namespace yix {

// The host's records are a few hundred bytes; anything beyond this is not a
// record we could use, and is not worth holding in memory.
inline constexpr std::size_t max_record_bytes = std::size_t{1} << 20;

struct RecordInput {
  std::string bytes;       // at most the cap, in the order read
  bool too_large = false;  // more bytes arrived than the cap allows
  int read_errno = 0;      // non-zero when a read failed
};

// Reads `fd` to its end, keeping at most `cap` bytes. Input beyond the cap is
// still read and discarded, so that the writer never blocks on a full pipe or
// sees EPIPE. Stops at the first read error other than EINTR.
[[nodiscard]] RecordInput read_record_input(int fd, std::size_t cap = max_record_bytes);

}  // namespace yix
