#pragma once
// The ways a test fails. Each macro throws AssertionFailure carrying the
// failure message and the place of the assertion; the harness catches it on
// the test's thread, so a failure ends that test only.
//
//   QOR_ASSERT(cond)                      "assertion failed: cond"
//   QOR_ASSERT_MSG(cond, fmt, args...)    the formatted message alone
//   QOR_ASSERT_EQ_MSG(l, r, fmt, args...) the message and both values, left and right
//   QOR_REQUIRE_SOME(opt)                 the value of a present optional
//   QOR_REQUIRE_SOME_MSG(opt, fmt, ...)   the same, with the formatted message on absence
//   QOR_REQUIRE_OK(expr)                  expr's value, unless it threw std::system_error
//   QOR_REQUIRE_OK_MSG(expr, fmt, ...)    the same, with "message: error" on failure
//
// Message arguments are evaluated only when the assertion fails.

#include <fmt/format.h>

#include <iterator>
#include <optional>
#include <source_location>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "harness/debug_form.hpp"

// format_message formats through the engine that third_party/fmt/format.cpp
// compiles once. {fmt} 9 declares it extern only on fmt::format's own path,
// so without this every file that asserts would compile it again.
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to(buffer<char>&, string_view, basic_format_args<FMT_BUFFER_CONTEXT(char)>,
                                        locale_ref);
}  // namespace detail
FMT_END_NAMESPACE

namespace harness {

// Deliberately not a std::exception: code under test that catches
// std::exception must not swallow a failed assertion.
class AssertionFailure {
 public:
  AssertionFailure(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {}

  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  [[nodiscard]] const std::source_location& where() const noexcept { return where_; }

 private:
  std::string message_;
  std::source_location where_;
};

// A test that could not reach its verdict: what it needed could not be
// found or started. It ends the test as an AssertionFailure does, with the
// same message in every report, but JUnit reports it as an <error> rather
// than a <failure>. Not a std::exception, for the same reason.
class TestError {
 public:
  TestError(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {}

  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  [[nodiscard]] const std::source_location& where() const noexcept { return where_; }

 private:
  std::string message_;
  std::source_location where_;
};

// Ends the calling test with a TestError.
[[noreturn]] void fail_with_error(std::string message, std::source_location where = std::source_location::current());

inline constexpr std::string_view ABSENT_VALUE_MESSAGE = "required value was absent";
inline constexpr std::string_view FAILED_OPERATION_MESSAGE = "required operation failed";

namespace internal {

[[noreturn]] void fail(std::string message, std::source_location where);
[[noreturn]] void fail_equality(const std::string& message, const std::string& left_debug,
                                const std::string& right_debug, std::source_location where);

// fmt::format without its second copy: the text goes straight into a string
// of its size, since a message may quote megabytes of a hook's output and
// fmt::format would hold it twice.
template <class... Args>
[[nodiscard]] std::string format_message(fmt::format_string<Args...> format, const Args&... args) {
  const fmt::string_view text = format;
  std::string message;
  message.reserve(fmt::formatted_size(fmt::runtime(text), args...));
  fmt::vformat_to(std::back_inserter(message), text, fmt::make_format_args(args...));
  return message;
}

// Hands the value back by value, so that it outlives a temporary optional.
template <class Optional, class Describe>
auto require_some(Optional&& value, std::source_location where, Describe&& describe)
    -> std::decay_t<decltype(*std::forward<Optional>(value))> {
  if (!value.has_value()) fail(describe(), where);
  return *std::forward<Optional>(value);
}

template <class Operation, class Describe>
decltype(auto) require_ok(Operation&& operation, std::source_location where, Describe&& describe) {
  try {
    return operation();
  } catch (const std::system_error& error) {
    fail(fmt::format("{}: {}", describe(), debug_form(error)), where);
  }
}

}  // namespace internal
}  // namespace harness

#define QOR_HERE ::std::source_location::current()

#define QOR_ASSERT(condition) \
  ((condition) ? void() : ::harness::internal::fail("assertion failed: " #condition, QOR_HERE))

#define QOR_ASSERT_MSG(condition, ...) \
  ((condition) ? void() : ::harness::internal::fail(::harness::internal::format_message(__VA_ARGS__), QOR_HERE))

#define QOR_ASSERT_EQ_MSG(left, right, ...)                                                  \
  do {                                                                                       \
    const auto& qor_assert_left = (left);                                                    \
    const auto& qor_assert_right = (right);                                                  \
    if (!(qor_assert_left == qor_assert_right))                                              \
      ::harness::internal::fail_equality(::harness::internal::format_message(__VA_ARGS__),   \
                                         ::harness::debug_form(qor_assert_left),             \
                                         ::harness::debug_form(qor_assert_right), QOR_HERE); \
  } while (false)

#define QOR_REQUIRE_SOME(optional) \
  ::harness::internal::require_some((optional), QOR_HERE, [] { return std::string(::harness::ABSENT_VALUE_MESSAGE); })

#define QOR_REQUIRE_SOME_MSG(optional, ...)               \
  ::harness::internal::require_some((optional), QOR_HERE, \
                                    [&] { return ::harness::internal::format_message(__VA_ARGS__); })

#define QOR_REQUIRE_OK(expression)                                                          \
  ::harness::internal::require_ok([&]() -> decltype(auto) { return expression; }, QOR_HERE, \
                                  [] { return std::string(::harness::FAILED_OPERATION_MESSAGE); })

#define QOR_REQUIRE_OK_MSG(expression, ...)                                                 \
  ::harness::internal::require_ok([&]() -> decltype(auto) { return expression; }, QOR_HERE, \
                                  [&] { return ::harness::internal::format_message(__VA_ARGS__); })
