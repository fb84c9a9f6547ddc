#pragma once
// One captured output stream of a child, kept up to a bound: what comes
// past it is counted and dropped, so that a child writing without end costs
// the runner a fixed amount of memory while it is still drained (a child
// blocked on a full pipe would never end).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fixture::process {

class BoundedCapture {
 public:
  explicit BoundedCapture(std::size_t limit) noexcept : limit_(limit) {}

  // Keeps as much of `chunk` as the bound leaves room for and counts the
  // rest as dropped. Throws std::bad_alloc when the kept bytes cannot grow:
  // a capture that silently lost what it was given would be a lie.
  void add(std::string_view chunk);

  [[nodiscard]] const std::string& bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::string take_bytes() noexcept { return std::move(bytes_); }
  // Bytes that came past the bound; 0 while the stream is whole.
  [[nodiscard]] std::uint64_t dropped() const noexcept { return dropped_; }

 private:
  std::size_t limit_;
  std::string bytes_;
  std::uint64_t dropped_ = 0;
};

}  // namespace fixture::process
