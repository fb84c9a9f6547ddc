#pragma once
// The fixture's optional result (read_sentinel_file,
// extract_additional_context): a std::optional with one word more,
// is_none(), for the one reason it is not a std::optional: a condition
// asserted without a message fails with its own source text, and the suite's
// messages are fixed to read
// "assertion failed: read_sentinel_file(tmp.path()).is_none()". Everything
// else is std::optional's: it converts to one, and compares and prints as one.

#include <concepts>
#include <optional>
#include <utility>

namespace fixture {

template <class T>
class Option {
 public:
  Option() = default;
  Option(std::nullopt_t) noexcept {}
  // Anything a std::optional<T> can be made from: a T, a std::optional<T>, ...
  // Kept by hand: clang-format 14 mangles requires-clauses.
  // clang-format off
  // The constraint keeps Option itself out (std::optional<T> is not made from
  // an Option<T>), so the copy and move constructors stay in charge.
  template <class U>
    requires std::constructible_from<std::optional<T>, U&&>
  Option(U&& value) : value_(std::forward<U>(value)) {}  // NOLINT(bugprone-forwarding-reference-overload)
  // clang-format on

  [[nodiscard]] bool is_none() const noexcept { return !value_.has_value(); }
  [[nodiscard]] bool has_value() const noexcept { return value_.has_value(); }

  [[nodiscard]] const T& operator*() const& { return *value_; }
  [[nodiscard]] T& operator*() & { return *value_; }
  [[nodiscard]] T&& operator*() && { return *std::move(value_); }

  [[nodiscard]] const std::optional<T>& as_optional() const& noexcept { return value_; }
  operator const std::optional<T>&() const& noexcept { return value_; }

  friend bool operator==(const Option&, const Option&) = default;

 private:
  std::optional<T> value_;
};

}  // namespace fixture
