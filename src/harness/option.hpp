#pragma once
// An optional value that reads like the conditions tests assert on:
// `read_sentinel_file(home).is_none()`.

#include <optional>
#include <utility>

namespace harness {

template <class T>
class Option : public std::optional<T> {
 public:
  using std::optional<T>::optional;
  Option(std::optional<T> value) : std::optional<T>(std::move(value)) {}

  [[nodiscard]] bool is_some() const noexcept { return this->has_value(); }
  [[nodiscard]] bool is_none() const noexcept { return !this->has_value(); }
};

}  // namespace harness
