#include "support/process/bounded_capture.hpp"

#include <algorithm>

namespace fixture::process {

void BoundedCapture::add(std::string_view chunk) {
  const std::size_t room = limit_ - std::min(limit_, bytes_.size());
  const std::string_view kept = chunk.substr(0, std::min(room, chunk.size()));
  dropped_ += chunk.size() - kept.size();
  if (kept.empty()) return;
  const std::size_t needed = bytes_.size() + kept.size();
  if (needed > bytes_.capacity()) {
    // Growth is capped at the bound, so a full capture holds no more than
    // `limit_` bytes of storage rather than up to twice that. A fresh string
    // is given the exact size: reserve() on a string that has storage may
    // round up to twice what it had.
    std::string grown;
    grown.reserve(std::min(limit_, std::max(needed, 2 * bytes_.capacity())));
    grown.append(bytes_);
    bytes_.swap(grown);
  }
  bytes_.append(kept);
}

}  // namespace fixture::process
